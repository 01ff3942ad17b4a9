/*
 * Forwards each UpdateObserver call as a signal stamped with generation_, converting the size_t
 * indexes to int and the byte counts to qint64 so queued connections can carry them. The
 * constructor registers the item and summary types, without which queued signals could not carry
 * them.
 */
#include "shell/update_check_relay.h"

namespace zr::shell {

UpdateCheckRelay::UpdateCheckRelay(QObject* parent) : QObject(parent) {
  qRegisterMetaType<update::UpdateItem>();
  qRegisterMetaType<update::CheckSummary>();
}

void UpdateCheckRelay::statusChanged(update::CheckStatus status) {
  emit statusReported(generation_, static_cast<int>(status));
}

void UpdateCheckRelay::itemChanged(std::size_t index, const update::UpdateItem& item) {
  emit itemReported(generation_, static_cast<int>(index), item);
}

void UpdateCheckRelay::transferProgress(std::size_t index, std::uint64_t received,
                                        std::uint64_t expected) {
  emit progressReported(generation_, static_cast<int>(index), static_cast<qint64>(received),
                        static_cast<qint64>(expected));
}

// Unlike the other reports, the generation here comes from the caller and not from generation_.
void UpdateCheckRelay::finish(int generation, const update::CheckSummary& summary) {
  emit finished(generation, summary);
}

}  // namespace zr::shell
