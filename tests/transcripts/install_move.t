# "Move" puts the tool into the add-on folder, making the folders on the
# way and replacing an entry of the same name; where a plain file or a
# folder that is not empty is in the way, the tool says it cannot move and
# stays. The runner's own installed tools are put aside first.
$ mkdir ../apps; mv $BE_BOOT_VOLUME/home/config/add-ons/Tracker/* ../apps/; rm -r $BE_BOOT_VOLUME/home
# No add-on folder at all.
$ cp ../apps/Harrowin $BE_BOOT_VOLUME/; BE_ALERT_CHOICE=1 $BE_BOOT_VOLUME/Harrowin

Harrowin -- main()
addon_is_at_home():my_app_entry.SetTo()B_OK 
addon_is_at_home():my_app_path.SetTo()B_OK 
/boot/
$ tracker list; ls $BE_BOOT_VOLUME
Harrowin	/boot/home/config/add-ons/Tracker
home
# An entry of the same name is replaced.
$ echo 'an older Harrowin' >$BE_BOOT_VOLUME/home/config/add-ons/Tracker/Harrowin
$ cp ../apps/Harrowin $BE_BOOT_VOLUME/; BE_ALERT_CHOICE=1 $BE_BOOT_VOLUME/Harrowin

Harrowin -- main()
addon_is_at_home():my_app_entry.SetTo()B_OK 
addon_is_at_home():my_app_path.SetTo()B_OK 
/boot/
$ cmp ../apps/Harrowin $BE_BOOT_VOLUME/home/config/add-ons/Tracker/Harrowin && echo replaced
replaced
# A folder of the same name that is not empty stays, and so does the tool.
$ rm $BE_BOOT_VOLUME/home/config/add-ons/Tracker/Harrowin; mkdir $BE_BOOT_VOLUME/home/config/add-ons/Tracker/Harrowin; echo kept >$BE_BOOT_VOLUME/home/config/add-ons/Tracker/Harrowin/keep
$ cp ../apps/Harrowin $BE_BOOT_VOLUME/; BE_ALERT_CHOICE=1 $BE_BOOT_VOLUME/Harrowin

Harrowin -- main()
addon_is_at_home():my_app_entry.SetTo()B_OK 
addon_is_at_home():my_app_path.SetTo()B_OK 
/boot/
Help! Something's wrong. I can't move myself to 
/boot/home/config/add-ons/Tracker/ (no-eol)
$ cat $BE_BOOT_VOLUME/home/config/add-ons/Tracker/Harrowin/keep; ls $BE_BOOT_VOLUME
kept
Harrowin
home
# Tracker, or the add-on folder, is a plain file.
$ rm -r $BE_BOOT_VOLUME/home/config/add-ons/Tracker; echo 'not a folder' >$BE_BOOT_VOLUME/home/config/add-ons/Tracker
$ BE_ALERT_CHOICE=1 $BE_BOOT_VOLUME/Harrowin

Harrowin -- main()
addon_is_at_home():my_app_entry.SetTo()B_OK 
addon_is_at_home():my_app_path.SetTo()B_OK 
/boot/
Help! Something's wrong. I can't move myself to 
/boot/home/config/add-ons/Tracker/ (no-eol)
$ cat $BE_BOOT_VOLUME/home/config/add-ons/Tracker
not a folder
$ rm -r $BE_BOOT_VOLUME/home/config/add-ons; echo 'not a folder' >$BE_BOOT_VOLUME/home/config/add-ons
$ BE_ALERT_CHOICE=1 $BE_BOOT_VOLUME/Harrowin

Harrowin -- main()
addon_is_at_home():my_app_entry.SetTo()B_OK 
addon_is_at_home():my_app_path.SetTo()B_OK 
/boot/
Help! Something's wrong. I can't move myself to 
/boot/home/config/add-ons/Tracker/ (no-eol)
$ ls $BE_BOOT_VOLUME
Harrowin
home
# After the move the host lists the tools and runs them by name, and a
# start finds itself at home.
$ rm $BE_BOOT_VOLUME/home/config/add-ons; for tool in Harrowin Lodestrel Quennick; do cp ../apps/$tool $BE_BOOT_VOLUME/; BE_ALERT_CHOICE=1 $BE_BOOT_VOLUME/$tool >/dev/null; done
$ tracker list; ls $BE_BOOT_VOLUME
Harrowin	/boot/home/config/add-ons/Tracker
Lodestrel	/boot/home/config/add-ons/Tracker
Quennick	/boot/home/config/add-ons/Tracker
home
$ touch typed.txt plain.txt; tracker attr set typed.txt BEOS:TYPE --string text/x-moved
$ tracker run Lodestrel typed.txt >/dev/null && tracker run Quennick plain.txt >/dev/null && types plain.txt
plain.txt: text/x-moved^@
$ BE_ALERT_CHOICE=1 $BE_BOOT_VOLUME/home/config/add-ons/Tracker/Harrowin

Harrowin -- main()
addon_is_at_home():my_app_entry.SetTo()B_OK 
addon_is_at_home():my_app_path.SetTo()B_OK 
/boot/home/config/add-ons/Tracker/
Add-On is at home. Let's get going with the files! 
