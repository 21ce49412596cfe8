#pragma once

// A new record's identifier: a random UUID, except while stored records are read on this thread,
// where the stored identifier replaces it (every record read has one, or it is not read). Making
// a random one asks the system's generator, some microseconds each where the processor's is slow,
// and a stored chat of agent answers reads tens of thousands of records.

#include <QUuid>

namespace ploxen {

namespace recordIdentifier {
inline thread_local int storedRecordReads = 0;
}

inline QUuid freshRecordIdentifier()
{
    return recordIdentifier::storedRecordReads > 0 ? QUuid() : QUuid::createUuid();
}

// While one lives, records made on this thread are about to take a stored identifier.
class ReadingStoredRecords {
public:
    ReadingStoredRecords() { ++recordIdentifier::storedRecordReads; }
    ~ReadingStoredRecords() { --recordIdentifier::storedRecordReads; }
    ReadingStoredRecords(const ReadingStoredRecords&) = delete;
    ReadingStoredRecords& operator=(const ReadingStoredRecords&) = delete;
};

}  // namespace ploxen
