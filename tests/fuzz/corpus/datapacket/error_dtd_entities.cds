<?xml version="1.0"?>
<!DOCTYPE DATAPACKET [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;"><!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;">]>
<DATAPACKET><METADATA><FIELDS><FIELD attrname="A"/></FIELDS></METADATA><ROWDATA><ROW A="&c;"/></ROWDATA></DATAPACKET>