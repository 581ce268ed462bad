# needs root: a device node (mknod)
# Entries that can hold no type, or lead nowhere, in a selection: a link
# loop, a FIFO and a device node. The walks skip them without waiting and
# reach a and c; as the copied entry they have no type to give.
$ touch a c; tracker attr set a BEOS:TYPE --string text/a; tracker attr set c BEOS:TYPE --string text/c
$ ln -s loop-2 loop-1; ln -s loop-1 loop-2; mkfifo fifo
# The same device as /dev/null: opening it has no effect.
$ mknod device c 1 3
$ touch source; tracker attr set source BEOS:TYPE --string text/new; tracker run Lodestrel source >/dev/null
$ tracker run Quennick a loop-1 fifo device c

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
Adding TYPE: text/new to file.

BEOS:TYPE = text/new: text/new	9

! tracker: Quennick: loop-1: cannot be examined: Too many symbolic links; 2 files typed, 1 entry skipped
[exit 1]
$ types a c
a: text/new^@
c: text/new^@
$ tracker attr set a BEOS:TYPE --string text/a
$ tracker run Harrowin a loop-1 fifo device c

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
! tracker: Harrowin: loop-1: cannot be examined: Too many symbolic links; type copied, removed from 2 files, 1 entry skipped
[exit 1]
$ types a c
a: (no type)
c: (no type)
# The copy does not follow links: it opens the link itself. The clipboard
# keeps the earlier type.
$ tracker run Lodestrel loop-1

Lodestrel -- process_refs()
msg->FindRef()B_OK 
file_entry.SetTo()B_OK 
file_node.SetTo()B_OK 
read_type() : file_node.GetAttrInfo : B_ENTRY_NOT_FOUND 
Couldn't find TYPE-attribute of that file.
read_type() failed: B_ERROR 
! tracker: Lodestrel: loop-1: has no type; nothing copied
[exit 1]
$ tracker run Lodestrel fifo

Lodestrel -- process_refs()
msg->FindRef()B_OK 
file_entry.SetTo()B_OK 
file_node.SetTo()B_OK 
read_type() : file_node.GetAttrInfo : B_ENTRY_NOT_FOUND 
Couldn't find TYPE-attribute of that file.
read_type() failed: B_ERROR 
! tracker: Lodestrel: fifo: has no type; nothing copied
[exit 1]
$ tracker run Lodestrel device

Lodestrel -- process_refs()
msg->FindRef()B_OK 
file_entry.SetTo()B_OK 
file_node.SetTo()B_OK 
read_type() : file_node.GetAttrInfo : B_ENTRY_NOT_FOUND 
Couldn't find TYPE-attribute of that file.
read_type() failed: B_ERROR 
! tracker: Lodestrel: device: has no type; nothing copied
[exit 1]
$ tracker clipboard
BMessage(0x00000000) {
	Tolvarin-Brasswold (CSTR, 1 value)
		[0] "text/a"
}
