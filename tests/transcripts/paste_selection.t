# Only plain files reached through the selection are written: a link to a
# file writes the file, while folders, links to folders, dangling links and
# FIFOs are passed over. With no entry selected nothing is written.
$ touch source; tracker attr set source BEOS:TYPE --string text/new
$ tracker run Lodestrel source >/dev/null
$ touch file; mkdir folder one two; touch folder/inside
$ ln -s file to-file; ln -s folder to-folder; ln -s nothing dangling; mkfifo fifo
$ tracker run Quennick folder to-file to-folder dangling fifo

Quennick -- process_refs()
file_node.SetTo() B_OK 
Trying to get a BMess pointer to clipboard...
Ok, passed that clause.
BMessage(0x00000000) {
	Tolvarin-Brasswold (CSTR, 1 value)
		[0] "text/new"
}
clipper is not NULL. Good.
Ok, got the string from clipper..
type: text/new
Passed the FindString clause.
Passed the Unlock clause.
write_type() 
Adding TYPE: text/new to file.

BEOS:TYPE = text/new: text/new	9

! tracker: Quennick: dangling: cannot be examined: No such file or directory; 1 file typed, 1 entry skipped
[exit 1]
$ types file folder
file: text/new^@
folder: (no type)
$ readlink to-file; test -e nothing || echo 'nothing: not made'
file
nothing: not made
$ tracker run Quennick one two

Quennick -- process_refs()
file_node.SetTo() B_OK 
Trying to get a BMess pointer to clipboard...
Ok, passed that clause.
BMessage(0x00000000) {
	Tolvarin-Brasswold (CSTR, 1 value)
		[0] "text/new"
}
clipper is not NULL. Good.
Ok, got the string from clipper..
type: text/new
Passed the FindString clause.
Passed the Unlock clause.
write_type() 

! tracker: Quennick: no plain file in the selection; nothing typed
$ tracker run Quennick --folder folder

Quennick -- process_refs()
file_node.SetTo() B_OK 
Trying to get a BMess pointer to clipboard...
Ok, passed that clause.
BMessage(0x00000000) {
	Tolvarin-Brasswold (CSTR, 1 value)
		[0] "text/new"
}
clipper is not NULL. Good.
Ok, got the string from clipper..
type: text/new
Passed the FindString clause.
Passed the Unlock clause.
write_type() 
BMessage did not contain refs.

! tracker: Quennick: no plain file in the selection; nothing typed
$ types one two folder folder/inside
one: (no type)
two: (no type)
folder: (no type)
folder/inside: (no type)
