#include "w95/sim/fs_events.h"

#include <vector>

#include "w95/sim/session.h"

namespace w95::sim {

namespace {
struct FileCreatedObservers {
    int next_id = 1;
    std::vector<std::pair<int, FileCreatedObserver>> list;
};
} // namespace

int AddFileCreatedObserver(Session& session, FileCreatedObserver observer) {
    auto& o = session.Get<FileCreatedObservers>();
    int id = o.next_id++;
    o.list.emplace_back(id, std::move(observer));
    return id;
}

void RemoveFileCreatedObserver(Session& session, int id) {
    std::erase_if(session.Get<FileCreatedObservers>().list, [id](const auto& e) { return e.first == id; });
}

void NotifyFileCreated(Session& session, const std::string& path, bool is_directory) {
    auto* o = session.state().Find<FileCreatedObservers>();
    if (!o) return;
    // A copy: an observer may add or remove observers.
    auto list = o->list;
    for (const auto& [id, fn] : list)
        fn(path, is_directory);
}

} // namespace w95::sim
