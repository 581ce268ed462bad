/* The dynamic linker the kernel starts when the deliverable is run as a
 * program; as an add-on image the section is ignored. */
__attribute__((section(".interp"), used)) const char typeclip_interp[] =
    TYPECLIP_INTERP;
