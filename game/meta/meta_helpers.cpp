/*
 * Opens the location panel, wrapping a location in a DataProvider and passing null data when there
 * is none.
 */
#include "game/meta/meta_helpers.h"

#include "game/core/enums.h"
#include "game/meta/location.h"
#include "game/ui/ui.h"

namespace game::meta {

void OpenLocationPanel(const std::shared_ptr<const Location>& location) {
    if (UI* ui = UI::Instance()) ui->Open(PanelId::Location, location ? std::make_shared<DataProvider>(location) : nullptr);
}

}  // namespace game::meta
