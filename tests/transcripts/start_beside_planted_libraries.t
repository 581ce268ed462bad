# A folder may hold files named like the system's libraries (planted by
# someone, or a download): a tool or the host started there loads none of
# them, since their search paths hold no empty entry, which the loader
# would take as the current folder. Loaded, these would end the start.
$ for l in libc.so.6 libstdc++.so.6 libgcc_s.so.1 libm.so.6 libbe.so.0; do echo planted >$l; done
$ BE_ALERT_CHOICE=0 $BE_BOOT_VOLUME/home/config/add-ons/Tracker/Quennick

Quennick -- main()
addon_is_at_home():my_app_entry.SetTo()B_OK 
addon_is_at_home():my_app_path.SetTo()B_OK 
/boot/home/config/add-ons/Tracker/
Add-On is at home. Let's get going with the files! 
$ tracker list
Harrowin	/boot/home/config/add-ons/Tracker
Lodestrel	/boot/home/config/add-ons/Tracker
Quennick	/boot/home/config/add-ons/Tracker
