#pragma once
// Carries an update check's reports from the checking thread to the window's thread.
//
// The core calls the observer on the worker thread; each call is emitted as a signal of this
// object, which lives on the window's thread, so every connection made to it is queued and the
// receiving slots run on the window's thread. Each check has its own generation number: a
// window that started a newer check ignores what an older one still had in the queue.

#include <QMetaType>
#include <QObject>
#include <cstdint>

#include "core/update/update_check.h"

Q_DECLARE_METATYPE(zr::update::UpdateItem)
Q_DECLARE_METATYPE(zr::update::CheckSummary)

namespace zr::shell {

class UpdateCheckRelay : public QObject, public update::UpdateObserver {
  Q_OBJECT
 public:
  explicit UpdateCheckRelay(QObject* parent = nullptr);

  // Called on the checking thread.
  void statusChanged(update::CheckStatus status) override;
  void itemChanged(std::size_t index, const update::UpdateItem& item) override;
  void transferProgress(std::size_t index, std::uint64_t received, std::uint64_t expected) override;
  // The check's last word, after its final status.
  void finish(int generation, const update::CheckSummary& summary);

  void setGeneration(int generation) { generation_ = generation; }

 signals:
  void statusReported(int generation, int status);
  void itemReported(int generation, int index, const zr::update::UpdateItem& item);
  void progressReported(int generation, int index, qint64 received, qint64 expected);
  void finished(int generation, const zr::update::CheckSummary& summary);

 private:
  // Set before each check's thread starts and not changed while it runs.
  int generation_ = 0;
};

}  // namespace zr::shell
