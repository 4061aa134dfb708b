// The queue of status texts between the undo worker and the progress page (part of the
// program unit Uninstall). Window-free: the worker adds and tells the page when add says
// so; the page takes. The notice flag makes sure that a text waiting in the queue always
// has a notice on its way or a page that will look again, so no text is left unseen.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class TStatusTextQueue {
public:
    struct TAdded {
        bool tellPage;  // no notice was on its way: the caller must give one
        size_t waiting; // texts queued, this one included
    };
    TAdded add(const std::string& text)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        texts_.push_back(text);
        const bool tell = !noticeOnItsWay_;
        noticeOnItsWay_ = true;
        return {tell, texts_.size()};
    }
    // A notice that could not be given: the next text tries again.
    void noticeLost()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        noticeOnItsWay_ = false;
    }
    // Everything queued; the next text tells the page again.
    std::vector<std::string> take()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        noticeOnItsWay_ = false;
        return std::exchange(texts_, {});
    }
    // The take of a page that looks again on its own while texts come: the notice stays
    // on its way as long as there were texts, and ends when none waited, in one step, so
    // that a text added meanwhile is either taken at the next look or tells the page.
    std::vector<std::string> takeWhileTheyCome()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        noticeOnItsWay_ = !texts_.empty();
        return std::exchange(texts_, {});
    }
    size_t size()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return texts_.size();
    }

private:
    std::mutex mutex_;
    std::vector<std::string> texts_;
    bool noticeOnItsWay_ = false;
};
