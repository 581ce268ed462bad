# A type copied from one file with Lodestrel and pasted onto three others
# with Quennick, the last selected first. Each file names its own type.
$ printf 'la la la\n' >song.ogg; touch a b c
$ tracker attr set song.ogg BEOS:TYPE --string audio/ogg
$ tracker attr set a BEOS:TYPE --string text/old
$ tracker run Lodestrel song.ogg

Lodestrel -- process_refs()
msg->FindRef()B_OK 
file_entry.SetTo()B_OK 
file_node.SetTo()B_OK 
read_type() : file_node.GetAttrInfo : B_OK 
Storing type in BString type.
read_type():type : audio/ogg
read_bytes: 10
buffer length: 9
read_type() succesfull. :)

# The clipboard, as another program sees it.
$ tracker clipboard
BMessage(0x00000000) {
	Tolvarin-Brasswold (CSTR, 1 value)
		[0] "audio/ogg"
}
$ tracker run Quennick a b c

Quennick -- process_refs()
file_node.SetTo() B_OK 
Trying to get a BMess pointer to clipboard...
Ok, passed that clause.
BMessage(0x00000000) {
	Tolvarin-Brasswold (CSTR, 1 value)
		[0] "audio/ogg"
}
clipper is not NULL. Good.
Ok, got the string from clipper..
type: audio/ogg
Passed the FindString clause.
Passed the Unlock clause.
write_type() 
Adding TYPE: audio/ogg to file.

BEOS:TYPE = audio/ogg: audio/ogg	10
Adding TYPE: audio/ogg to file.

BEOS:TYPE = audio/ogg: audio/ogg	10
Adding TYPE: audio/ogg to file.

BEOS:TYPE = audio/ogg: audio/ogg	10

$ types song.ogg a b c
song.ogg: audio/ogg^@
a: audio/ogg^@
b: audio/ogg^@
c: audio/ogg^@
# The layer reads the type as the string it was written as; other programs
# read its text in user.mime_type, where it lives alone.
$ tracker attr list --long a
CSTR	10	BEOS:TYPE
$ getfattr --only-values -n user.mime_type a; echo
audio/ogg
$ getfattr --only-values -n user.BEOS:TYPE a
! a: user.BEOS:TYPE: No such attribute
[exit 1]
# The record stays on the clipboard: a second paste writes it again.
$ touch d
$ tracker run Quennick d

Quennick -- process_refs()
file_node.SetTo() B_OK 
Trying to get a BMess pointer to clipboard...
Ok, passed that clause.
BMessage(0x00000000) {
	Tolvarin-Brasswold (CSTR, 1 value)
		[0] "audio/ogg"
}
clipper is not NULL. Good.
Ok, got the string from clipper..
type: audio/ogg
Passed the FindString clause.
Passed the Unlock clause.
write_type() 
Adding TYPE: audio/ogg to file.

BEOS:TYPE = audio/ogg: audio/ogg	10

$ types d
d: audio/ogg^@
