/*
 * Each accessor goes straight to the preferences store under the key plus a suffix; nothing is
 * cached, so copies with one key see the same state.
 */
#include "game/core/saves/store_item_prefs.h"

#include "engine/platform/preferences.h"

namespace game {

// Any stored number but 1 reads as unlocked.
bool StoreItemPrefs::IsLocked() const { return engine::Preferences::Instance().GetInt(_key + "Locked") == 1; }

void StoreItemPrefs::SetIsLocked(bool locked) { engine::Preferences::Instance().SetInt(_key + "Locked", locked ? 1 : 0); }

int32_t StoreItemPrefs::GetVideoCount() const { return engine::Preferences::Instance().GetInt(_key + "VideoAdsCount"); }

void StoreItemPrefs::SetVideoCount(int32_t count) {
    engine::Preferences::Instance().SetInt(_key + "VideoAdsCount", count);
}

}  // namespace game
