# A tool started on its own offers to move itself into the add-on folder,
# where the host finds it by name. BE_ALERT_CHOICE answers the offer
# without asking: 0 is "Don't move", 1 is "Move"; an index past the
# buttons or -1 (closed without a choice) moves nothing. The runner has
# installed the three tools already: take Harrowin out first.
$ tracker list
Harrowin	/boot/home/config/add-ons/Tracker
Lodestrel	/boot/home/config/add-ons/Tracker
Quennick	/boot/home/config/add-ons/Tracker
$ addons=$BE_BOOT_VOLUME/home/config/add-ons/Tracker; mkdir -p $BE_BOOT_VOLUME/apps; mv $addons/Harrowin $BE_BOOT_VOLUME/apps/
$ tracker list
Lodestrel	/boot/home/config/add-ons/Tracker
Quennick	/boot/home/config/add-ons/Tracker
$ BE_ALERT_CHOICE=0 $BE_BOOT_VOLUME/apps/Harrowin

Harrowin -- main()
addon_is_at_home():my_app_entry.SetTo()B_OK 
addon_is_at_home():my_app_path.SetTo()B_OK 
/boot/apps/
$ BE_ALERT_CHOICE=2 $BE_BOOT_VOLUME/apps/Harrowin

Harrowin -- main()
addon_is_at_home():my_app_entry.SetTo()B_OK 
addon_is_at_home():my_app_path.SetTo()B_OK 
/boot/apps/
$ BE_ALERT_CHOICE=-1 $BE_BOOT_VOLUME/apps/Harrowin

Harrowin -- main()
addon_is_at_home():my_app_entry.SetTo()B_OK 
addon_is_at_home():my_app_path.SetTo()B_OK 
/boot/apps/
$ tracker list
Lodestrel	/boot/home/config/add-ons/Tracker
Quennick	/boot/home/config/add-ons/Tracker
$ BE_ALERT_CHOICE=1 $BE_BOOT_VOLUME/apps/Harrowin

Harrowin -- main()
addon_is_at_home():my_app_entry.SetTo()B_OK 
addon_is_at_home():my_app_path.SetTo()B_OK 
/boot/apps/
$ test -e $BE_BOOT_VOLUME/apps/Harrowin || echo 'apps/Harrowin: moved'; tracker list
apps/Harrowin: moved
Harrowin	/boot/home/config/add-ons/Tracker
Lodestrel	/boot/home/config/add-ons/Tracker
Quennick	/boot/home/config/add-ons/Tracker
# At home, it makes no offer (had it made one, 1 would have moved it) and
# says so; started through a link or a relative path, the executable's own
# place decides.
$ BE_ALERT_CHOICE=1 $BE_BOOT_VOLUME/home/config/add-ons/Tracker/Harrowin

Harrowin -- main()
addon_is_at_home():my_app_entry.SetTo()B_OK 
addon_is_at_home():my_app_path.SetTo()B_OK 
/boot/home/config/add-ons/Tracker/
Add-On is at home. Let's get going with the files! 
$ ln -s $BE_BOOT_VOLUME/home/config/add-ons/Tracker/Harrowin $BE_BOOT_VOLUME/apps/to-harrowin
$ BE_ALERT_CHOICE=0 $BE_BOOT_VOLUME/apps/to-harrowin

Harrowin -- main()
addon_is_at_home():my_app_entry.SetTo()B_OK 
addon_is_at_home():my_app_path.SetTo()B_OK 
/boot/home/config/add-ons/Tracker/
Add-On is at home. Let's get going with the files! 
$ cd $BE_BOOT_VOLUME/home/config/add-ons/Tracker && BE_ALERT_CHOICE=0 ./Harrowin

Harrowin -- main()
addon_is_at_home():my_app_entry.SetTo()B_OK 
addon_is_at_home():my_app_path.SetTo()B_OK 
/boot/home/config/add-ons/Tracker/
Add-On is at home. Let's get going with the files! 
$ cp $BE_BOOT_VOLUME/home/config/add-ons/Tracker/Quennick $BE_BOOT_VOLUME/apps/
$ ln -s $BE_BOOT_VOLUME/apps/Quennick $BE_BOOT_VOLUME/home/config/add-ons/Tracker/to-quennick
$ BE_ALERT_CHOICE=0 $BE_BOOT_VOLUME/home/config/add-ons/Tracker/to-quennick

Quennick -- main()
addon_is_at_home():my_app_entry.SetTo()B_OK 
addon_is_at_home():my_app_path.SetTo()B_OK 
/boot/apps/
