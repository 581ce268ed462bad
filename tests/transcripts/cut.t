# Harrowin (cut) copies the first selected file's type to the clipboard,
# then removes the type from every selected plain file, the last selected
# first.
$ touch a b c; for f in a b c; do tracker attr set $f BEOS:TYPE --string text/$f; done
$ tracker run Harrowin a b c

Harrowin -- process_refs()
msg->FindRef()B_OK 
file_entry.SetTo()B_OK 
file_node.SetTo()B_OK 
read_type() : file_node.GetAttrInfo : B_OK 
Storing type in BString type.
read_type():type : text/a
read_bytes: 7
buffer length: 6
read_type() successful. :)

remove_type() 
Removing TYPE of file.
Removing TYPE of file.
Removing TYPE of file.
$ types a b c
a: (no type)
b: (no type)
c: (no type)
$ tracker clipboard
BMessage(0x00000000) {
	Tolvarin-Brasswold (CSTR, 1 value)
		[0] "text/a"
}
# A folder as the only entries: its type is copied, nothing is removed.
$ mkdir one two
$ tracker attr set one BEOS:TYPE --string text/one
$ tracker attr set two BEOS:TYPE --string text/two
$ tracker run Harrowin one two

Harrowin -- process_refs()
msg->FindRef()B_OK 
file_entry.SetTo()B_OK 
file_node.SetTo()B_OK 
read_type() : file_node.GetAttrInfo : B_OK 
Storing type in BString type.
read_type():type : text/one
read_bytes: 9
buffer length: 8
read_type() successful. :)

remove_type() 
$ types one two
one: text/one^@
two: text/two^@
# With no entry selected, the folder of the window gives the type, and no
# type is removed, not even from the files inside.
$ tracker attr set one BEOS:TYPE --string text/folder
$ touch one/inside; tracker attr set one/inside BEOS:TYPE --string text/inside
$ tracker run Harrowin --folder one

Harrowin -- process_refs()
msg->FindRef()B_NAME_NOT_FOUND 
file_entry.SetTo()B_OK 
file_node.SetTo()B_OK 
read_type() : file_node.GetAttrInfo : B_OK 
Storing type in BString type.
read_type():type : text/folder
read_bytes: 12
buffer length: 11
read_type() successful. :)

remove_type() 
BMessage did not contain refs.
$ types one one/inside
one: text/folder^@
one/inside: text/inside^@
# A first entry without a type removes nothing.
$ touch untyped; for f in a b; do tracker attr set $f BEOS:TYPE --string text/$f; done
$ tracker run Harrowin untyped a b

Harrowin -- process_refs()
msg->FindRef()B_OK 
file_entry.SetTo()B_OK 
file_node.SetTo()B_OK 
read_type() : file_node.GetAttrInfo : B_ENTRY_NOT_FOUND 
Couldn't find TYPE-attribute of that file.
read_type() failed: B_ERROR 
! tracker: Harrowin: untyped: has no type; nothing copied
[exit 1]
$ types a b
a: text/a^@
b: text/b^@
