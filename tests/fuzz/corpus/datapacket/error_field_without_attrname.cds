<?xml version="1.0" standalone="yes"?>
<DATAPACKET Version="2.0"><METADATA><FIELDS>
<FIELD fieldtype="i4"/>
</FIELDS><PARAMS/></METADATA><ROWDATA>
</ROWDATA></DATAPACKET>
