#pragma once
// The persisted state of one store item, keyed by its identifier K: K (1 once the record exists),
// K + "Locked" (1 locked, 0 unlocked) and K + "VideoAdsCount" (rewarded adverts watched for it).
// Made through Saves::StoreItem. The accessors do not save the store themselves.
#include <cstdint>
#include <string>

namespace game {

class StoreItemPrefs {
public:
    explicit StoreItemPrefs(std::string key) : _key(std::move(key)) {}

    bool IsLocked() const;
    void SetIsLocked(bool locked);
    int32_t GetVideoCount() const;
    void SetVideoCount(int32_t count);
    const std::string& Key() const { return _key; }

private:
    std::string _key;
};

}  // namespace game
