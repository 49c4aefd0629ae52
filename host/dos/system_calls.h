// The services of int 21h the DOS host uses, through one table that it
// always calls and that a test may replace to have DOS answer as it chooses.
#pragma once

#include <cstdint>

namespace host {
namespace dos {

// Carry set: Error is DOS's code (AX) and Value 0; else Error 0 and Value AX.
struct Outcome {
    std::uint16_t Error = 0;
    std::uint16_t Value = 0;
};

// A position in a file, or its length, from 42h.
struct Position {
    std::uint16_t Error = 0;
    std::uint32_t Value = 0;
};

// A day as 2Ah gives it.
struct Date {
    std::uint16_t Year = 0;
    std::uint8_t Month = 0;
    std::uint8_t Day = 0;
};

// A directory as 47h gives it: its path from the drive's root, without the
// drive and the first backslash.
using DirectoryPath = char[64];
// The country information 38h fills in (DOS 3's 34 bytes; DOS 2's are fewer).
using CountryInformation = std::uint8_t[34];

// The canonical name DOS gives a name: drive, root, every directory. A
// name 5Ah makes is as long: the directory given, then 13 bytes of DOS's.
using CanonicalName = char[128];

inline constexpr std::uint8_t OpenReading = 0;
inline constexpr std::uint8_t OpenWriting = 1;
inline constexpr std::uint8_t FromStart = 0;
inline constexpr std::uint8_t FromHere = 1;
inline constexpr std::uint8_t FromEnd = 2;
// Read-only, hidden, system: a file DOS's create refuses or keeps apart.
inline constexpr std::uint16_t KeptAttributes = 0x07;
inline constexpr std::uint16_t ReadOnlyAttribute = 0x01;
inline constexpr std::uint16_t DirectoryAttribute = 0x10;
inline constexpr std::uint16_t CharacterDevice = 0x80;
// DOS's codes the error numbers make something of.
inline constexpr std::uint16_t InvalidHandle = 6;
inline constexpr std::uint16_t FirstDeviceError = 19; // write-protected
inline constexpr std::uint16_t LastDeviceError = 31;  // general failure
inline constexpr std::uint16_t FailedOnCriticalError = 83;

} // namespace dos

struct SystemCalls {
    dos::Outcome (*Create)(const char* name);                  // 3Ch, normal attributes
    dos::Outcome (*Open)(const char* name, std::uint8_t mode); // 3Dh
    dos::Outcome (*Close)(std::uint16_t handle);               // 3Eh
    dos::Outcome (*Read)(std::uint16_t handle, void* into, std::uint16_t count);        // 3Fh
    dos::Outcome (*Write)(std::uint16_t handle, const void* from, std::uint16_t count); // 40h
    dos::Outcome (*Attributes)(const char* name);            // 4300h: the attributes in Value
    dos::Outcome (*DeviceInformation)(std::uint16_t handle); // 4400h: the word in Value
    dos::Outcome (*TrueName)(const char* name, dos::CanonicalName& into); // 60h
    std::uint16_t (*ExtendedError)();                                     // 59h: its code
    dos::Position (*Seek)(std::uint16_t handle, std::uint8_t from, std::uint32_t offset); // 42h
    dos::Outcome (*Delete)(const char* name);                                             // 41h
    dos::Outcome (*Rename)(const char* name, const char* newName);                        // 56h
    // 5Ah: a new file of a name no file has, in the directory that into
    // names (ending in a backslash); into is given the whole name.
    dos::Outcome (*CreateUnique)(dos::CanonicalName& into);
    std::uint16_t (*Version)();     // 30h: major * 256 + minor
    std::uint8_t (*CurrentDrive)(); // 19h: 0 for A:
    // 47h of drive (0 the current one, 1 for A:).
    dos::Outcome (*CurrentDirectory)(std::uint8_t drive, dos::DirectoryPath& into);
    dos::Date (*Today)();                                                 // 2Ah
    dos::Outcome (*Country)(dos::CountryInformation& into);               // 3800h
    void (*SetInterruptVector)(std::uint8_t number, const void* handler); // 25h, to DS:handler
};

// The table every call goes through.
extern SystemCalls Calls;

[[nodiscard]] const SystemCalls& RealSystemCalls();
// Every later call goes through calls; RealSystemCalls() puts the real ones back.
void UseSystemCalls(const SystemCalls& calls);

} // namespace host
