#pragma once
// What the user reads of a failure of the table driver or the index engine: each failure names
// its message where it is raised, and the error record shows that text in the program language
// (the English description of the failure goes to the log only). The index engine lies below the
// table driver, so the list of both lives here. The values are the ids in the string table.

#include <string>

#include "platform/core/Error.h"

namespace kb::rdd {

enum class RddMessage : int {
    kGeneric = 0,  // no message of its own: the text of the error's generic code
    kTableTruncated = 1700,
    kNotATable = 1701,
    kTableCannotRead = 1702,
    kTableCannotWrite = 1703,
    kTableCannotOpen = 1704,
    kTableCannotCreate = 1705,
    kTableInUse = 1706,
    kTableReadOnly = 1707,
    kExclusiveRequired = 1708,
    kTableFull = 1709,
    kBadStructure = 1710,
    kNoFieldAtPosition = 1711,
    kNoSuchField = 1712,
    kWrongValueType = 1713,
    kRecordNotLocked = 1714,
    kMemoFileMissing = 1715,
    kMemoDamaged = 1716,
    kMemoCannotRead = 1717,
    kMemoCannotWrite = 1718,
    kMemoCannotOpen = 1719,
    kMemoCannotCreate = 1720,
    kMemoReadOnly = 1721,
    kMemoFull = 1722,
    kMemoLocked = 1723,
    kIndexCannotRead = 1725,
    kIndexCannotWrite = 1726,
    kIndexCannotOpen = 1727,
    kIndexCannotCreate = 1728,
    kIndexTooLarge = 1729,
    kIndexReadOnly = 1730,
    kIndexLocked = 1731,
    kIndexMustBeRebuilt = 1732,
    kBadKeyExpression = 1733,
    kNoSuchTag = 1734,
    kBadTagName = 1735,
    kNoControllingOrder = 1736,
    kSeekValueDoesNotFit = 1737,
    kIndexOutOfMemory = 1738,
    kAliasInUse = 1739,
    kCopyOntoItself = 1740,
    kIndexDamaged = 1741,
    kNumberTooLarge = 1745,
};

// The message in the program language; for kGeneric the text of genCode.
std::string rddMessageText(RddMessage message, int genCode);

// The error record of a failure (SUBSYSTEM "DBFCDX", the file name, "retry" not offered): its
// DESCRIPTION is the message, with the system's reason in the program language when the
// technical description ends with one ("cannot open table: Permission denied"); DETAIL is the
// technical description.
core::Error rddErrorRecord(int genCode, int osCode, const std::string& fileName, RddMessage message,
                           const std::string& technical, const std::string& operation);

}  // namespace kb::rdd
