# Lodestrel (copy) reads the type of the first selected file and puts it
# on the clipboard, in place of what another program copied there. The
# file itself never changes.
$ tracker clipboard text before
$ touch plain; tracker attr set plain BEOS:TYPE --string text/plain
$ tracker run Lodestrel plain

Lodestrel -- process_refs()
msg->FindRef()B_OK 
file_entry.SetTo()B_OK 
file_node.SetTo()B_OK 
read_type() : file_node.GetAttrInfo : B_OK 
Storing type in BString type.
read_type():type : text/plain
read_bytes: 11
buffer length: 10
read_type() succesfull. :)

$ tracker clipboard
BMessage(0x00000000) {
	Tolvarin-Brasswold (CSTR, 1 value)
		[0] "text/plain"
}
$ types plain
plain: text/plain^@
# Only the first of several entries counts: later ones are never looked at,
# not even the untyped c.
$ touch a b c
$ tracker attr set a BEOS:TYPE --string text/a
$ tracker attr set b BEOS:TYPE --string text/bbbbbbbb
$ tracker run Lodestrel a b c

Lodestrel -- process_refs()
msg->FindRef()B_OK 
file_entry.SetTo()B_OK 
file_node.SetTo()B_OK 
read_type() : file_node.GetAttrInfo : B_OK 
Storing type in BString type.
read_type():type : text/a
read_bytes: 7
buffer length: 6
read_type() succesfull. :)

$ tracker clipboard
BMessage(0x00000000) {
	Tolvarin-Brasswold (CSTR, 1 value)
		[0] "text/a"
}
$ types a b c
a: text/a^@
b: text/bbbbbbbb^@
c: (no type)
# A folder as the first entry is read like a file.
$ mkdir folder; tracker attr set folder BEOS:TYPE --string text/folder
$ tracker run Lodestrel folder a

Lodestrel -- process_refs()
msg->FindRef()B_OK 
file_entry.SetTo()B_OK 
file_node.SetTo()B_OK 
read_type() : file_node.GetAttrInfo : B_OK 
Storing type in BString type.
read_type():type : text/folder
read_bytes: 12
buffer length: 11
read_type() succesfull. :)

$ tracker clipboard
BMessage(0x00000000) {
	Tolvarin-Brasswold (CSTR, 1 value)
		[0] "text/folder"
}
# With no entry selected, the copy reads the folder of the window itself.
$ tracker attr set folder BEOS:TYPE --string application/x-vnd.Be-directory
$ tracker run Lodestrel --folder folder

Lodestrel -- process_refs()
msg->FindRef()B_NAME_NOT_FOUND 
file_entry.SetTo()B_OK 
file_node.SetTo()B_OK 
read_type() : file_node.GetAttrInfo : B_OK 
Storing type in BString type.
read_type():type : application/x-vnd.Be-directory
read_bytes: 31
buffer length: 30
read_type() succesfull. :)

$ tracker clipboard
BMessage(0x00000000) {
	Tolvarin-Brasswold (CSTR, 1 value)
		[0] "application/x-vnd.Be-directory"
}
