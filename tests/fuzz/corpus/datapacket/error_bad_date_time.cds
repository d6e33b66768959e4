<?xml version="1.0" standalone="yes"?>
<DATAPACKET Version="2.0"><METADATA><FIELDS>
<FIELD attrname="D" fieldtype="date"/><FIELD attrname="T" fieldtype="time"/></FIELDS><PARAMS/></METADATA><ROWDATA>
<ROW D="20030311" T="25:61:00000"/>
</ROWDATA></DATAPACKET>
