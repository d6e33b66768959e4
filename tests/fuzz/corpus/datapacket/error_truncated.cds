<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<DATAPACKET Version="2.0"><METADATA><FIELDS>
<FIELD attrname="S" fieldtype="string" WIDTH="30"/>
<FIELD attrname="W" fieldtype="string.uni" WIDTH="80"/>
<FIELD attrname="I" fieldtype="i4"/>
<FIELD attrname="L" fieldtype="i8"/>
<FIELD attrname="R" fieldtype="r8"/>
<FIELD attrname="B" fieldtype="boolean"/>
<FIELD attrname="DT" fieldtype="dateTime"/>
<FIELD attrname="D" fieldtype="date"/>
<FIELD attrname="T" fieldtype="time"/>
</FIELDS><PARAMS/></METADATA><ROWDATA>
<