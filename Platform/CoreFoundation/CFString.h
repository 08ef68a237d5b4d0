// Unicode strings of the platform's object library: immutable and mutable
// strings of UTF-16 code units, conversion to and from the text encodings the
// program meets, comparison (literal, canonical-equivalence, case-folding and
// locale collation), search and editing. Behind it is ICU.
//
// Positions and lengths count UTF-16 code units. Ranges that reach outside a
// string are clipped to it instead of failing, and a null string reads as
// an empty one.
#pragma once

#include "CFBase.h"

enum : CFStringEncoding
{
    kCFStringEncodingMacRoman = 0,
    kCFStringEncodingWindowsLatin1 = 0x0500,
    kCFStringEncodingISOLatin1 = 0x0201,
    kCFStringEncodingASCII = 0x0600,
    kCFStringEncodingShiftJIS = 0x0A01,
    kCFStringEncodingUnicode = 0x0100,
    kCFStringEncodingUTF16 = 0x0100,
    kCFStringEncodingUTF8 = 0x08000100,
    kCFStringEncodingUTF16BE = 0x10000100,
    kCFStringEncodingUTF16LE = 0x14000100,
    kCFStringEncodingUTF32 = 0x0C000100,
    kCFStringEncodingUTF32BE = 0x18000100,
    kCFStringEncodingUTF32LE = 0x1C000100,
    kCFStringEncodingInvalidId = 0xFFFFFFFFu
};

// Comparison and search options.
enum : CFOptionFlags
{
    kCFCompareCaseInsensitive = 1,
    kCFCompareBackwards = 4,   // search only: the last occurrence
    kCFCompareAnchored = 8,    // search only: at the start (or end, backwards) of the range
    kCFCompareNonliteral = 16, // comparison: canonically equivalent sequences are equal
    kCFCompareLocalized = 32   // comparison: the locale's collation
};

enum CFStringNormalizationForm
{
    kCFStringNormalizationFormD = 0,
    kCFStringNormalizationFormKD = 1,
    kCFStringNormalizationFormC = 2,
    kCFStringNormalizationFormKC = 3
};

// The 8-bit encoding of the system: UTF-8 on this platform.
CFStringEncoding CFStringGetSystemEncoding();
// True for the encodings this layer converts.
bool CFStringIsEncodingAvailable(CFStringEncoding encoding);

// A string literal (UTF-8) as a string that lives for the whole run.
CFStringRef CFStringMakeConstantString(const char* utf8);
#define CFSTR(text) CFStringMakeConstantString("" text "")

// Creation. The Create and Copy functions return a string with one reference
// that the caller releases, or null when the bytes can't be decoded in the
// encoding (ill-formed UTF-8, a UTF-32 value that is no Unicode scalar value,
// a byte without a character in a legacy encoding, an odd UTF-16 length).
CFStringRef CFStringCreateWithCharacters(CFAllocatorRef alloc, const UniChar* chars, CFIndex count);
// isExternalRepresentation: a leading byte-order mark is read (and chooses
// the byte order of UTF-16 and UTF-32) and skipped.
CFStringRef CFStringCreateWithBytes(CFAllocatorRef alloc, const UInt8* bytes, CFIndex count,
                                    CFStringEncoding encoding, Boolean isExternalRepresentation);
CFStringRef CFStringCreateWithCString(CFAllocatorRef alloc, const char* text, CFStringEncoding encoding);
CFStringRef CFStringCreateWithPascalString(CFAllocatorRef alloc, ConstStr255Param text,
                                           CFStringEncoding encoding);
CFStringRef CFStringCreateWithSubstring(CFAllocatorRef alloc, CFStringRef str, CFRange range);
CFStringRef CFStringCreateCopy(CFAllocatorRef alloc, CFStringRef str);
// maxLength is a hint only; 0 means no limit.
CFMutableStringRef CFStringCreateMutable(CFAllocatorRef alloc, CFIndex maxLength);
CFMutableStringRef CFStringCreateMutableCopy(CFAllocatorRef alloc, CFIndex maxLength, CFStringRef str);

// Reading.
CFIndex CFStringGetLength(CFStringRef str);
// 0 outside the string.
UniChar CFStringGetCharacterAtIndex(CFStringRef str, CFIndex index);
void CFStringGetCharacters(CFStringRef str, CFRange range, UniChar* buffer);
// Converts the range into bytes of the encoding and returns the number of
// code units converted. A character without a form in the encoding (an
// unpaired surrogate in UTF-8 and UTF-32) becomes lossByte, or stops the
// conversion when lossByte is 0. A null buffer only measures; otherwise at
// most maxBufLen bytes are written and conversion stops before a character
// that does not fit. usedBufLen (when not null) receives the byte count.
CFIndex CFStringGetBytes(CFStringRef str, CFRange range, CFStringEncoding encoding, UInt8 lossByte,
                         Boolean isExternalRepresentation, UInt8* buffer, CFIndex maxBufLen,
                         CFIndex* usedBufLen);
// The whole string, NUL-terminated. False (and an empty buffer, when there
// is room for it) when a character has no form in the encoding or the
// result with its terminator does not fit in bufferSize bytes.
Boolean CFStringGetCString(CFStringRef str, char* buffer, CFIndex bufferSize, CFStringEncoding encoding);
// A length byte and at most 255 bytes, within bufferSize bytes; false as above.
Boolean CFStringGetPascalString(CFStringRef str, StringPtr buffer, CFIndex bufferSize,
                                CFStringEncoding encoding);
// The most bytes that length code units can need in the encoding.
CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding);
// A leading decimal integer after white space, with an optional sign; 0 when
// there is none; INT32_MAX or INT32_MIN when it does not fit.
SInt32 CFStringGetIntValue(CFStringRef str);

// Comparison. Without options the code points are compared one by one.
// kCFCompareNonliteral compares the canonical decompositions, so that
// precomposed and combining forms are equal; kCFCompareCaseInsensitive folds
// case (full case folding); kCFCompareLocalized collates by the locale.
CFComparisonResult CFStringCompare(CFStringRef a, CFStringRef b, CFOptionFlags options);
// Compares the range of a with the whole of b; locale is used with
// kCFCompareLocalized (null: the root collation).
CFComparisonResult CFStringCompareWithOptionsAndLocale(CFStringRef a, CFStringRef b, CFRange rangeToCompare,
                                                       CFOptionFlags options, CFLocaleRef locale);
Boolean CFStringHasPrefix(CFStringRef str, CFStringRef prefix);
Boolean CFStringHasSuffix(CFStringRef str, CFStringRef suffix);

// Search. Units are matched literally (canonical equivalents are not found);
// kCFCompareCaseInsensitive matches code points by simple case folding;
// kCFCompareBackwards finds the last occurrence that lies wholly within the
// range; kCFCompareAnchored only looks at the range's start (end, backwards).
// An empty string is never found. The result is {kCFNotFound, 0} when absent.
CFRange CFStringFind(CFStringRef str, CFStringRef find, CFOptionFlags options);
Boolean CFStringFindWithOptions(CFStringRef str, CFStringRef find, CFRange rangeToSearch,
                                CFOptionFlags options, CFRange* result);

// Editing of mutable strings. Positions beyond the end are clipped to it.
void CFStringAppend(CFMutableStringRef str, CFStringRef appended);
void CFStringAppendCharacters(CFMutableStringRef str, const UniChar* chars, CFIndex count);
// Appends nothing when the text can't be decoded.
void CFStringAppendCString(CFMutableStringRef str, const char* text, CFStringEncoding encoding);
void CFStringInsert(CFMutableStringRef str, CFIndex index, CFStringRef inserted);
void CFStringDelete(CFMutableStringRef str, CFRange range);
void CFStringReplace(CFMutableStringRef str, CFRange range, CFStringRef replacement);
void CFStringReplaceAll(CFMutableStringRef str, CFStringRef replacement);
// Replaces every occurrence of find within the range (occurrences found
// before any replacement, without overlap); returns their number.
CFIndex CFStringFindAndReplace(CFMutableStringRef str, CFStringRef find, CFStringRef replacement,
                               CFRange rangeToSearch, CFOptionFlags options);
// Case mapping by the locale's rules (null: the root rules). The length may change.
void CFStringLowercase(CFMutableStringRef str, CFLocaleRef locale);
void CFStringUppercase(CFMutableStringRef str, CFLocaleRef locale);
void CFStringNormalize(CFMutableStringRef str, CFStringNormalizationForm form);
