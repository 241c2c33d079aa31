#pragma once

#include <QtGlobal>

#include <optional>

// Lists kept newest first by their id (the audit trail, the archive of voided invoices), read whole a page
// at a time, so that a long list costs the memory of one page.
namespace NewestFirst {

inline constexpr int PageSize = 1000;

// Calls each(entry) for every entry that page(before, limit) gives, page after page of entries older than
// the last one read, until a page comes back short; stops early, returning false, when each returns
// false. Throws what page throws.
template <class Page, class Each> bool forEach(Page page, Each each) {
    std::optional<qint64> before;
    for (;;) {
        const auto entries = page(before, PageSize);
        for (const auto& entry : entries)
            if (!each(entry))
                return false;
        if (static_cast<int>(entries.size()) < PageSize)
            return true;
        before = entries.back().id;
    }
}

} // namespace NewestFirst
