// The brush library's script tokens: "variant" (select a variant by its
// library, category and variant names), "variant_body" (a legacy variant
// record that playback stores as a variant file when none exists) and
// "restore_current_variant". Main thread only.
#pragma once

#include "Source/Scripts/ScriptTypes.h"

#include "ZkCore/TZkStringUTF8.h"

#include <cstddef>
#include <cstdint>

// What playback asks when a recorded variant is missing: true to go on
// with the current variant, false to stop. Kind 11 names category "/"
// variant of the current library, kind 10 the recorded library. None
// installed: playback goes on.
extern bool (*variant_lost_item)(short kind, const TZkStringUTF8& text);

// The current variant as a "variant" token and its changes from its saved
// settings, to every recording channel or to one.
void rec_current_variant_complete();
void rec_current_variant_complete_direct(session_channel* channel);
void rec_restore_current_variant();

// Writes the variant file from the legacy record when no file of the names
// exists; false when it cannot (a record shorter than the full layout, a
// name that is no path part, a file that cannot be written).
bool assure_variant(const TZkStringUTF8& library, const unsigned char* category, const unsigned char* variant,
                    const uint8_t* record, size_t size);

// The padded Pascal strings of a payload: each a length byte and its text,
// padded to an even size. False when a length points past the payload.
bool split_padded_names(const uint8_t* payload, size_t size, int count, unsigned char names[][256],
                        size_t* used);

bool proc_variant_change(short mode, session_channel* channel, token_header* header, char** text, bool flag);
bool proc_variant_body(short mode, session_channel* channel, token_header* header, char** text, bool flag);
bool proc_restore_current_variant(short mode, session_channel* channel, token_header* header, char** text,
                                  bool flag);

void bind_variant_token_handlers();
