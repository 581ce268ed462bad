# The paste writes what the record on the clipboard holds, byte for byte,
# with its NUL, whoever put it there.
$ touch a
# The empty text writes the NUL alone.
$ tracker attr set a BEOS:TYPE --string ''; tracker run Lodestrel a >/dev/null
! tracker: Lodestrel: a: its type is empty; an empty type was copied
$ tracker attr set a BEOS:TYPE --string text/old
$ tracker run Quennick a

Quennick -- process_refs()
file_node.SetTo() B_OK 
Trying to get a BMess pointer to clipboard...
Ok, passed that clause.
BMessage(0x00000000) {
	Tolvarin-Brasswold (CSTR, 1 value)
		[0] ""
}
clipper is not NULL. Good.
Ok, got the string from clipper..
type: 
Passed the FindString clause.
Passed the Unlock clause.
write_type() 
Adding TYPE:  to file.

BEOS:TYPE = : 	1

! tracker: Quennick: the type pasted is empty; 1 file now has an empty type
$ types a
a: ^@
# Format characters are printed and written unchanged.
$ touch f; tracker attr set f BEOS:TYPE --string "$(printf 'text/%%s%%n\\%%d\tx')"
$ tracker run Lodestrel f >/dev/null
$ tracker run Quennick a

Quennick -- process_refs()
file_node.SetTo() B_OK 
Trying to get a BMess pointer to clipboard...
Ok, passed that clause.
BMessage(0x00000000) {
	Tolvarin-Brasswold (CSTR, 1 value)
		[0] "text/%s%n\%d	x"
}
clipper is not NULL. Good.
Ok, got the string from clipper..
type: text/%s%n\%d	x
Passed the FindString clause.
Passed the Unlock clause.
write_type() 
Adding TYPE: text/%s%n\%d	x to file.

BEOS:TYPE = text/%s%n\%d	x: text/%s%n\%d	x	15

$ types a
a: text/%s%n\%d	x^@
# A whole record of 256 bytes, from a longer attribute.
$ printf 'q%.0s' $(seq 256) >value; printf tail >>value; tracker attr set f BEOS:TYPE --from value
$ tracker run Lodestrel f >/dev/null
! tracker: Lodestrel: f: its type is longer than 256 bytes; only the first 256 were copied
$ tracker run Quennick a

Quennick -- process_refs()
file_node.SetTo() B_OK 
Trying to get a BMess pointer to clipboard...
Ok, passed that clause.
BMessage(0x00000000) {
	Tolvarin-Brasswold (CSTR, 1 value)
		[0] "qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq"
}
clipper is not NULL. Good.
Ok, got the string from clipper..
type: qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq
Passed the FindString clause.
Passed the Unlock clause.
write_type() 
Adding TYPE: qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq to file.

BEOS:TYPE = qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq: qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq	257

$ types a
a: qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq^@
# A long record from another writer, with a per cent sign in the middle, is
# taken whole.
$ { printf 'x%.0s' $(seq 1500); printf %%s; printf 'y%.0s' $(seq 1500); } >value
$ addons_record string value
$ tracker run Quennick a | grep -c 'x%sy'
4
$ tracker attr list --long a
CSTR	3003	BEOS:TYPE
