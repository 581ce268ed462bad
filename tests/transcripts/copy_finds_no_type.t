# When the first entry has no type to read, Lodestrel says why and leaves
# the clipboard as it was.
$ tracker clipboard text before
# No type attribute at all.
$ touch file
$ tracker run Lodestrel file

Lodestrel -- process_refs()
msg->FindRef()B_OK 
file_entry.SetTo()B_OK 
file_node.SetTo()B_OK 
read_type() : file_node.GetAttrInfo : B_ENTRY_NOT_FOUND 
Couldn't find TYPE-attribute of that file.
read_type() failed: B_ERROR 
! tracker: Lodestrel: file: has no type; nothing copied
[exit 1]
# An attribute of zero bytes.
$ setfattr -n user.BEOS:TYPE -v '""' file
$ tracker run Lodestrel file

Lodestrel -- process_refs()
msg->FindRef()B_OK 
file_entry.SetTo()B_OK 
file_node.SetTo()B_OK 
read_type() : file_node.GetAttrInfo : B_OK 
read_type() failed: B_ERROR 
! tracker: Lodestrel: file: its type is empty or cannot be read; nothing copied
[exit 1]
# An entry that does not exist (its folder does): the node cannot be set,
# and the probe finds it unset.
$ tracker run Lodestrel gone

Lodestrel -- process_refs()
msg->FindRef()B_OK 
file_entry.SetTo()B_OK 
file_node.SetTo()B_ENTRY_NOT_FOUND 
read_type() : file_node.GetAttrInfo : B_NO_INIT 
Darn.. Somethings wrong the TYPE-attribute of that file.
read_type() failed: B_ERROR 
! tracker: Lodestrel: gone: cannot read its type: No such file or directory; nothing copied
[exit 1]
# procfs keeps no user attributes: the probe fails with a code that has no
# name, so the text that follows joins its line.
$ tracker run Lodestrel /proc/version

Lodestrel -- process_refs()
msg->FindRef()B_OK 
file_entry.SetTo()B_OK 
file_node.SetTo()B_OK 
read_type() : file_node.GetAttrInfo : Darn.. Somethings wrong the TYPE-attribute of that file.
read_type() failed: B_ERROR 
! tracker: Lodestrel: /proc/version: cannot read its type: Operation not supported; nothing copied
[exit 1]
$ tracker clipboard
BMessage(0x00000000) {
	text/plain (MIME, 1 value)
		[0] "before" (6 bytes)
}
