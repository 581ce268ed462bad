# needs root: an immutable file (chattr +i)
# When the clipboard refuses them, nothing is taken from the files: a lock
# that cannot be taken (a plain file where the clipboard's folder goes)...
$ touch a b; for f in a b; do tracker attr set $f BEOS:TYPE --string text/$f; done
$ store=$BE_BOOT_VOLUME/home/config/settings/typeclip; mkdir -p $store; echo 'not a folder' >$store/clipboard
$ tracker run Lodestrel a b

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
Could not lock clipboard.

! tracker: Lodestrel: cannot lock the clipboard in /boot/home/config/settings/typeclip/clipboard ($SCRATCH/boot/home/config/settings/typeclip/clipboard): Not a directory; nothing changed
[exit 1]
$ tracker run Harrowin a b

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
Could not lock clipboard.

! tracker: Harrowin: cannot lock the clipboard in /boot/home/config/settings/typeclip/clipboard ($SCRATCH/boot/home/config/settings/typeclip/clipboard): Not a directory; nothing changed
[exit 1]
$ tracker run Quennick a b

Quennick -- process_refs()
file_node.SetTo() B_OK 
Could not lock clipboard.

! tracker: Quennick: cannot lock the clipboard in /boot/home/config/settings/typeclip/clipboard ($SCRATCH/boot/home/config/settings/typeclip/clipboard): Not a directory; nothing changed
[exit 1]
$ types a b
a: text/a^@
b: text/b^@
$ cat $BE_BOOT_VOLUME/home/config/settings/typeclip/clipboard
not a folder
# ...and a commit that fails (the clipboard's folder is immutable): the
# clipboard keeps what it held.
$ rm $BE_BOOT_VOLUME/home/config/settings/typeclip/clipboard
$ tracker clipboard text before
$ chattr +i $BE_BOOT_VOLUME/home/config/settings/typeclip/clipboard
$ tracker run Lodestrel a b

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
be_clipboard->Commit(): B_NOT_ALLOWED 

! tracker: Lodestrel: cannot store the clipboard in /boot/home/config/settings/typeclip/clipboard ($SCRATCH/boot/home/config/settings/typeclip/clipboard): Operation not allowed; nothing copied
[exit 1]
$ tracker run Harrowin a b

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
be_clipboard->Commit(): B_NOT_ALLOWED 

! tracker: Harrowin: cannot store the clipboard in /boot/home/config/settings/typeclip/clipboard ($SCRATCH/boot/home/config/settings/typeclip/clipboard): Operation not allowed; nothing copied
[exit 1]
$ chattr -i $BE_BOOT_VOLUME/home/config/settings/typeclip/clipboard
$ types a b
a: text/a^@
b: text/b^@
$ tracker clipboard
BMessage(0x00000000) {
	text/plain (MIME, 1 value)
		[0] "before" (6 bytes)
}
