#include "documents/DocumentRegistration.h"

#include "documents/ClsArtLink.h"

namespace kb::documents {

void registerDocumentClasses() {
    core::registerClass<ClsArtLink>();
}

}  // namespace kb::documents
