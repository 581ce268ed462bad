# needs root: an immutable file (chattr +i)
# The cut walks the selection from the last selected file to the first and
# stops at the first removal that fails: the files before it in the walk
# lost their type, the file and those after it keep theirs.
$ touch a b c; for f in a b c; do tracker attr set $f BEOS:TYPE --string text/$f; done
# An immutable file refuses the removal of its attributes.
$ chattr +i b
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
Could not remove filetype.B_NOT_ALLOWED 
! tracker: Harrowin: b: not allowed to change its type: it is immutable; type copied, removed from 1 of 3 files
[exit 1]
$ chattr -i b
$ types a b c
a: text/a^@
b: text/b^@
c: (no type)
# A file without a type stops the walk like any failing removal.
$ tracker attr set c BEOS:TYPE --string text/c; touch untyped
$ tracker run Harrowin a untyped c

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
Could not remove filetype.B_ENTRY_NOT_FOUND 
! tracker: Harrowin: untyped: has no type; type copied, removed from 1 of 3 files
[exit 1]
$ types a untyped c
a: text/a^@
untyped: (no type)
c: (no type)
