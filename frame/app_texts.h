// The texts of the stand-alone launch that differ between the deliverables;
// each apps/ source defines them.
#ifndef TYPECLIP_APP_TEXTS_H
#define TYPECLIP_APP_TEXTS_H

extern const char app_main_line[]; // entry trace line of main
extern const char app_signature[]; // application signature
extern const char
    app_lost_message[];              // when the executable's node cannot be set
extern const char app_offer_title[]; // title of the move offer
extern const char app_offer_text[];  // text of the move offer

#endif
