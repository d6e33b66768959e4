<?xml version="1.0" standalone="yes"?>
<DATAPACKET Version="2.0"><METADATA><FIELDS>
<FIELD attrname="CDFILIAL" fieldtype="string" width="4"/>
<FIELD ATTRNAME="NMOPERADOR" fieldtype="string.uni" WIDTH="60" SUBTYPE="Text"><PARAM Name="ORIGIN" Value="OPERADOR.NMOPERADOR"/></FIELD>
<FIELD attrname="VRTOTAL" fieldtype="fixed" DECIMALS="2" WIDTH="15"/>
<FIELD attrname="DTHR" fieldtype="SQLdateTime"/>
<FIELD attrname="IMFOTO" fieldtype="bin.hex" SUBTYPE="Binary"/>
</FIELDS><PARAMS LCID="1046" CHANGE_LOG="1 0 4"/></METADATA><!-- terminal --><ROWDATA>
<ROW RowState="4" CDFILIAL="0001" nmoperador="Ana" VRTOTAL="12.50" DTHR="20030311T18:47:52000" IMFOTO="00FF"/>
<ROW RowState="2"><NESTED/></ROW>
</ROWDATA></DATAPACKET>
