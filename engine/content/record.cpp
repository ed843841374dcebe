/*
 * Looks up the registered name of a record's dynamic type, or "Record" when it has none.
 */
#include "engine/content/record.h"

#include <typeindex>

#include "engine/content/registry.h"

namespace engine {

const std::string& Record::TypeName() const {
    static const std::string fallback = "Record";
    const RecordType* t = Registry::Get().FindRecord(std::type_index(typeid(*this)));
    return t ? t->name : fallback;
}

}  // namespace engine
