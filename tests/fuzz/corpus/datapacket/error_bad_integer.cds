<?xml version="1.0" standalone="yes"?>
<DATAPACKET Version="2.0"><METADATA><FIELDS>
<FIELD attrname="CDFILIAL" fieldtype="string" WIDTH="4"/>
<FIELD attrname="NMOPERADOR" fieldtype="string" WIDTH="30"/>
<FIELD attrname="NRPESMESAVEN" fieldtype="i4"/>
</FIELDS><PARAMS/></METADATA><ROWDATA>
<ROW NRPESMESAVEN="doze"/>
</ROWDATA></DATAPACKET>
