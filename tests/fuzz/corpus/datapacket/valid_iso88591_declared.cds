<?xml version="1.0" encoding="ISO-8859-1"?>
<DATAPACKET Version="2.0"><METADATA><FIELDS><FIELD attrname="CDFILIAL" fieldtype="string" WIDTH="4"/>
<FIELD attrname="NMOPERADOR" fieldtype="string" WIDTH="30"/>
<FIELD attrname="NRPESMESAVEN" fieldtype="i4"/>
</FIELDS><PARAMS/></METADATA><ROWDATA>
<ROW CDFILIAL="0001" NMOPERADOR="João"/>
</ROWDATA></DATAPACKET>
