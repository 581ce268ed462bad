// The texts of a deliverable's application resources, kept in its own
// source. APP_RESOURCES places them in the ELF section ".typeclip.rsrc",
// from which the build's resource tool makes the resources it attaches.
#ifndef TYPECLIP_APP_RESOURCES_H
#define TYPECLIP_APP_RESOURCES_H

struct app_resource_texts {
	char signature[240]; // "BEOS:APP_SIG"
	char short_info[64]; // short info of the application version
	char long_info[256]; // long info of the application version
};

#define APP_RESOURCES(signature, shortInfo, longInfo)                          \
	extern "C" __attribute__((section(".typeclip.rsrc"), used))                \
	const app_resource_texts typeclip_app_resource_texts = {                   \
	    signature, shortInfo, longInfo}

#endif
