#include "ChapterPanel.h"

#include <QHeaderView>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QStyle>
#include <QTreeWidget>

#include "ChapterFinder.h"

namespace Vexlora {
namespace {
// Long enough that typing does not search the whole text at every key.
constexpr int kRefindDelayMs = 800;
// Titles such as "第十二章 风起云涌" fit; longer ones show in full as tooltips.
constexpr int kTitleCharacters = 12;
constexpr int kMinimumWidth = 120;
}  // namespace

ChapterPanel::ChapterPanel(QPlainTextEdit& memo, QWidget* parent)
    : QDockWidget(QStringLiteral("目录"), parent), memo_(memo), tree_(new QTreeWidget(this)) {
  setObjectName(QStringLiteral("ChapterPanel"));
  setFeatures(QDockWidget::DockWidgetClosable);
  tree_->setObjectName(QStringLiteral("ChapterTree"));
  tree_->setHeaderHidden(true);
  tree_->setRootIsDecorated(true);
  tree_->setUniformRowHeights(true);
  tree_->setFocusPolicy(Qt::ClickFocus);
  setWidget(tree_);
  // A click is enough: a listener picks a chapter as a track in a player.
  connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
    const int index = int(items_.indexOf(item));
    if (index >= 0) emit chapterChosen(entries_[index].place.position());
  });
  connect(tree_, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
    const int index = int(items_.indexOf(item));
    if (index >= 0) emit chapterChosen(entries_[index].place.position());
  });

  refind_.setSingleShot(true);
  refind_.setInterval(kRefindDelayMs);
  connect(&refind_, &QTimer::timeout, this, [this] {
    if (!fromBook_) findHeadings();
  });
  connect(memo_.document(), &QTextDocument::contentsChanged, this, [this] {
    if (!fromBook_) refind_.start();
  });
  findHeadings();
}

void ChapterPanel::setChapters(const BookChapters& chapters) {
  refind_.stop();
  fromBook_ = true;
  entries_.clear();
  const int last = memo_.document()->characterCount() - 1;
  for (const BookChapter& chapter : chapters) {
    QTextCursor place(memo_.document());
    place.setPosition(int(std::clamp<qsizetype>(chapter.position, 0, last)));
    entries_.append({chapter.title, place, std::max(1, chapter.level)});
  }
  fill();
}

void ChapterPanel::textReplaced() {
  fromBook_ = false;
  refind_.stop();
  findHeadings();
}

void ChapterPanel::findHeadings() {
  entries_.clear();
  // toPlainText has one character per document position (a line break is
  // one), so the positions found are the document's.
  for (const Chapter& chapter : ChapterFinder::find(memo_.toPlainText())) {
    QTextCursor place(memo_.document());
    place.setPosition(int(chapter.start));
    entries_.append({chapter.title, place, 1});
  }
  fill();
}

void ChapterPanel::fill() {
  tree_->clear();
  items_.clear();
  // Nested entries hang under the nearest entry before them of a lower level.
  QList<QTreeWidgetItem*> parents;  // parents[level - 1]
  for (const Entry& entry : entries_) {
    const int depth = std::min<int>(entry.level, int(parents.size()) + 1);
    parents.resize(depth - 1);
    auto* item = depth == 1 ? new QTreeWidgetItem(tree_) : new QTreeWidgetItem(parents.last());
    item->setText(0, entry.title);
    item->setToolTip(0, entry.title);
    parents.append(item);
    items_.append(item);
  }
  tree_->expandAll();
}

BookChapters ChapterPanel::chapters() const {
  BookChapters result;
  for (const Entry& entry : entries_) result.append({entry.title, entry.place.position(), entry.level});
  return result;
}

int ChapterPanel::entryAt(qsizetype position) const {
  int found = -1;
  for (int i = 0; i < entries_.size(); ++i)
    if (entries_[i].place.position() <= position) found = i;
  return found;
}

qsizetype ChapterPanel::nextStart(qsizetype position) const {
  for (const Entry& entry : entries_)
    if (entry.place.position() > position) return entry.place.position();
  return -1;
}

qsizetype ChapterPanel::previousStart(qsizetype position) const {
  const int current = entryAt(position);
  if (current < 0) return -1;
  return entries_[std::max(0, current - 1)].place.position();
}

void ChapterPanel::showPosition(qsizetype position) {
  const int index = entryAt(position);
  if (index < 0 || items_.value(index) == tree_->currentItem()) return;
  const QSignalBlocker quiet(tree_);
  tree_->setCurrentItem(items_[index]);
}

int ChapterPanel::defaultWidth() const {
  const auto* window = qobject_cast<const QMainWindow*>(parentWidget());
  const int titles = tree_->fontMetrics().horizontalAdvance(QString(kTitleCharacters, QChar(0x4E2D))) +
                     tree_->indentation() + 2 * tree_->frameWidth() + tree_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const int limit = window ? window->width() / 4 : titles;
  return std::max(kMinimumWidth, std::min(titles, limit));
}

int ChapterPanel::widthToRemember() const { return sized_ ? width() : rememberedWidth_; }

void ChapterPanel::showEvent(QShowEvent* event) {
  QDockWidget::showEvent(event);
  if (sized_) return;  // later showings keep the width the user gave it
  sized_ = true;
  // The dock otherwise opens at its contents' size hint, which a tree of
  // long titles makes wide enough to squeeze the text area.
  // Once the window's layout has placed the panel: sized before, the
  // layout would put its own width back.
  QTimer::singleShot(0, this, [this] {
    auto* window = qobject_cast<QMainWindow*>(parentWidget());
    if (!window || isFloating() || !isVisible()) return;
    const int wanted = rememberedWidth_ > 0 ? std::min(rememberedWidth_, window->width() * 2 / 3) : defaultWidth();
    window->resizeDocks({this}, {wanted}, Qt::Horizontal);
  });
}

}  // namespace Vexlora
