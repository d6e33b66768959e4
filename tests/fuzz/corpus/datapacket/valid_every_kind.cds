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
<ROW S="Conceição &quot;Zé&quot; &lt;caixa&gt; &amp; 'cia'" W="linha 1&#10;linha 2&#9;€" I="-2147483648" L="9007199254740993" R="0.1" B="TRUE" DT="20030311T18:47:52123" D="19991231" T="00:00:00001"/>
<ROW S="" I="0" B="FALSE"/>
<ROW/>
</ROWDATA></DATAPACKET>
