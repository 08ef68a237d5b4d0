// Apple event descriptors: typed blocks of data that carry event parameters
// and replies. Only the descriptor calls the program makes so far are here;
// the event manager itself comes with the event dispatch.
#pragma once

#include "Platform/MacTypes/MacTypes.h"
#include "Platform/Processes/ProcessManager.h" // procNotFound

typedef FourCharCode DescType;
typedef FourCharCode AEKeyword;
typedef FourCharCode AEEventClass;
typedef FourCharCode AEEventID;

struct AEDescData;
typedef AEDescData* AEDataStorage;

struct AEDesc
{
    DescType descriptorType;
    AEDataStorage dataHandle;
};

enum : DescType
{
    typeNull = FOUR_CHAR_CODE("null"),
    typeUnicodeText = FOUR_CHAR_CODE("utxt"),
    typeUTF8Text = FOUR_CHAR_CODE("utf8"),
    typeApplSignature = FOUR_CHAR_CODE("sign"),
    typeEnumerated = FOUR_CHAR_CODE("enum"),
    typeType = FOUR_CHAR_CODE("type")
    // typeSInt32 and typeUInt32 are MacTypes', shared with Carbon events.
};

enum : OSErr
{
    errAECoercionFail = -1700,
    errAEDescNotFound = -1701,
    errAEWrongDataType = -1703,
    errAEEventNotHandled = -1708,
    errAETimeout = -1712
};

// A descriptor in its null state: type 'null', no data.
void AEInitializeDescInline(AEDesc* desc);
// Copies dataSize bytes into a new descriptor of the type. memFullErr when
// the copy can't be made, paramErr for a null result or a negative size.
OSErr AECreateDesc(DescType type, const void* data, Size dataSize, AEDesc* result);
// Frees the data and leaves the null descriptor.
OSErr AEDisposeDesc(AEDesc* desc);
Size AEGetDescDataSize(const AEDesc* desc);
// Copies at most maximumSize bytes of the data.
OSErr AEGetDescData(const AEDesc* desc, void* dataPtr, Size maximumSize);
