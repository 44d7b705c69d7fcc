#pragma once

namespace kb::documents {

// Registers CLSARTLINK (no arguments) for creation by name.
void registerDocumentClasses();

}  // namespace kb::documents
