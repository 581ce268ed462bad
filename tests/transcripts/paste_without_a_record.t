# Without a type record on the clipboard the paste writes nothing: another
# application's text, a cleared clipboard, one never used, or a record
# field that is not a string.
$ touch a b; tracker attr set a BEOS:TYPE --string text/old
$ tracker run Quennick a b

Quennick -- process_refs()
file_node.SetTo() B_OK 
Trying to get a BMess pointer to clipboard...
Ok, passed that clause.
BMessage(0x00000000) {
}
clipper is not NULL. Good.
Could not find filetype in clipboard: B_NAME_NOT_FOUND 
! tracker: Quennick: the clipboard holds no type; nothing typed
[exit 1]
$ tracker clipboard text Tolvarin-Brasswold
$ tracker run Quennick a b

Quennick -- process_refs()
file_node.SetTo() B_OK 
Trying to get a BMess pointer to clipboard...
Ok, passed that clause.
BMessage(0x00000000) {
	text/plain (MIME, 1 value)
		[0] "Tolvarin-Brasswold" (18 bytes)
}
clipper is not NULL. Good.
Could not find filetype in clipboard: B_NAME_NOT_FOUND 
! tracker: Quennick: the clipboard holds text, not a type; nothing typed
[exit 1]
$ tracker clipboard clear
$ tracker run Quennick a b

Quennick -- process_refs()
file_node.SetTo() B_OK 
Trying to get a BMess pointer to clipboard...
Ok, passed that clause.
BMessage(0x00000000) {
}
clipper is not NULL. Good.
Could not find filetype in clipboard: B_NAME_NOT_FOUND 
! tracker: Quennick: the clipboard holds no type; nothing typed
[exit 1]
$ printf text/plain >value; addons_record mime value
$ tracker run Quennick a b

Quennick -- process_refs()
file_node.SetTo() B_OK 
Trying to get a BMess pointer to clipboard...
Ok, passed that clause.
BMessage(0x00000000) {
	Tolvarin-Brasswold (MIME, 1 value)
		[0] "text/plain" (10 bytes)
}
clipper is not NULL. Good.
Could not find filetype in clipboard: B_BAD_TYPE 
! tracker: Quennick: the clipboard holds no type; nothing typed
[exit 1]
$ types a b
a: text/old^@
b: (no type)
