# What Lodestrel puts on the clipboard from the bytes of a type attribute
# as other programs leave them: the text up to the first NUL, at most 256
# bytes of it, per cent signs and backslashes unchanged.
$ touch file
# Without its NUL.
$ setfattr -n user.BEOS:TYPE -v text/plain file
$ tracker run Lodestrel file

Lodestrel -- process_refs()
msg->FindRef()B_OK 
file_entry.SetTo()B_OK 
file_node.SetTo()B_OK 
read_type() : file_node.GetAttrInfo : B_OK 
Storing type in BString type.
read_type():type : text/plain
read_bytes: 10
buffer length: 10
read_type() succesfull. :)

$ tracker clipboard
BMessage(0x00000000) {
	Tolvarin-Brasswold (CSTR, 1 value)
		[0] "text/plain"
}
# Bytes after the first NUL.
$ printf 'text/plain\0tail\0' >value; tracker attr set file BEOS:TYPE --from value
$ tracker run Lodestrel file

Lodestrel -- process_refs()
msg->FindRef()B_OK 
file_entry.SetTo()B_OK 
file_node.SetTo()B_OK 
read_type() : file_node.GetAttrInfo : B_OK 
Storing type in BString type.
read_type():type : text/plain
read_bytes: 16
buffer length: 10
read_type() succesfull. :)

$ tracker clipboard
BMessage(0x00000000) {
	Tolvarin-Brasswold (CSTR, 1 value)
		[0] "text/plain"
}
# The empty text.
$ tracker attr set file BEOS:TYPE --string ''
$ tracker run Lodestrel file

Lodestrel -- process_refs()
msg->FindRef()B_OK 
file_entry.SetTo()B_OK 
file_node.SetTo()B_OK 
read_type() : file_node.GetAttrInfo : B_OK 
Storing type in BString type.
read_type():type : 
read_bytes: 1
buffer length: 0
read_type() succesfull. :)

! tracker: Lodestrel: file: its type is empty; an empty type was copied
$ tracker clipboard
BMessage(0x00000000) {
	Tolvarin-Brasswold (CSTR, 1 value)
		[0] ""
}
# Per cent signs and backslashes.
$ tracker attr set file BEOS:TYPE --string 'text/%s%n%d\x\'
$ tracker run Lodestrel file

Lodestrel -- process_refs()
msg->FindRef()B_OK 
file_entry.SetTo()B_OK 
file_node.SetTo()B_OK 
read_type() : file_node.GetAttrInfo : B_OK 
Storing type in BString type.
read_type():type : text/%s%n%d\x\
read_bytes: 15
buffer length: 14
read_type() succesfull. :)

$ tracker clipboard
BMessage(0x00000000) {
	Tolvarin-Brasswold (CSTR, 1 value)
		[0] "text/%s%n%d\\x\\"
}
# Longer than 256 bytes, without a NUL: the first 256.
$ printf 't%.0s' $(seq 300) >value; tracker attr set file BEOS:TYPE --from value
$ tracker run Lodestrel file

Lodestrel -- process_refs()
msg->FindRef()B_OK 
file_entry.SetTo()B_OK 
file_node.SetTo()B_OK 
read_type() : file_node.GetAttrInfo : B_OK 
Storing type in BString type.
read_type():type : tttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttt
read_bytes: 256
buffer length: 256
read_type() succesfull. :)

! tracker: Lodestrel: file: its type is longer than 256 bytes; only the first 256 were copied
$ tracker clipboard
BMessage(0x00000000) {
	Tolvarin-Brasswold (CSTR, 1 value)
		[0] "tttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttt"
}
$ types file
file: tttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttt
