# Links stand for what they lead to: the cut removes the type of a file a
# link leads to, leaves folders and dangling links alone, and the links
# themselves stay as they were. A FIFO is skipped without waiting.
$ touch a b c; for f in a b c; do tracker attr set $f BEOS:TYPE --string text/$f; done
$ mkdir folder; tracker attr set folder BEOS:TYPE --string text/folder
$ ln -s b to-file; ln -s folder to-folder; ln -s nothing dangling; mkfifo fifo
$ tracker run Harrowin a to-file to-folder dangling fifo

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
! tracker: Harrowin: dangling: cannot be examined: No such file or directory; type copied, removed from 2 files, 1 entry skipped
[exit 1]
$ types a b c folder
a: (no type)
b: (no type)
c: text/c^@
folder: text/folder^@
$ readlink to-file dangling
b
nothing
