#pragma once
// A loaded scene owns its root entities (which own their children).
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Entity;

class Scene {
public:
    Scene(std::string name, std::string path, int buildIndex)
        : name_(std::move(name)), path_(std::move(path)), buildIndex_(buildIndex) {}
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    const std::string& Name() const { return name_; }
    const std::string& Path() const { return path_; }
    int BuildIndex() const { return buildIndex_; }
    bool IsLoaded() const { return loaded_; }
    std::size_t RootCount() const { return roots_.size(); }
    std::vector<Entity*> RootEntities() const;

private:
    friend class World;
    friend class Transform;
    std::string name_;
    std::string path_;
    int buildIndex_;
    bool loaded_ = false;
    std::vector<std::unique_ptr<Entity>> roots_;
};

enum class LoadSceneMode { Single, Additive };

// Progress of an asynchronous load or unload; completion arrives on the main thread in a later frame.
struct AsyncOperation {
    bool isDone = false;
    bool failed = false;
    float progress = 0;
    std::string error;
    std::vector<std::function<void(AsyncOperation&)>> completed;
    void OnCompleted(std::function<void(AsyncOperation&)> callback) {
        if (isDone) callback(*this);
        else completed.push_back(std::move(callback));
    }
};

}  // namespace engine
