#pragma once
// The tree of a quotation: the root "Ｑ", areas or work types at level 1, work types below. A node's key is
// its full path, the names from the root down joined by "‧", so a path names exactly one node and, for a
// leaf, the block of lines it owns. A tree widget mirrors this structure; it holds no widget itself.
#include <QHash>
#include <QString>
#include <QStringList>

namespace tavo::quotemodel {

class QuoteTree {
 public:
  static inline const QString PathSeparator = QStringLiteral("\u2027");  // ‧
  static inline const QString RootKey = QStringLiteral("\uFF31");        // Ｑ

  // The root alone.
  QuoteTree();
  // Back to the root alone.
  void clear();

  bool contains(const QString& key) const { return nodes_.contains(key); }
  int nodeCount() const { return int(nodes_.size()); }
  bool isRootAlone() const { return nodes_.size() == 1; }
  bool hasChildren(const QString& key) const;
  // Children keys in their order; empty for a leaf or an unknown key.
  QStringList children(const QString& key) const;
  // Parent key; empty for the root or an unknown key.
  QString parent(const QString& key) const;
  // Number of separators in the path: 0 for the root, 1 for level 1, ...
  static int depth(const QString& path);
  // The node's own name, the text after the last separator ("Ｑ" for the root).
  static QString lndname(const QString& path);
  // A name a node may carry: free of the path separator, the file's cell separator "|" and line breaks
  // (each would corrupt the path or the quotation file). The empty name is a name like any other: area
  // lists of the library hold it, and files of older installations carry paths like Ｑ‧‧木作.
  static bool isValidName(const QString& name);

  // Adds `name` as the last child of `parentKey` and returns the new key; returns an empty text (and adds
  // nothing) when the parent is unknown, the name is not valid or the key exists already.
  QString addChild(const QString& parentKey, const QString& name);
  // Adds `name` under the parent of `siblingKey`, immediately before it; same refusals, and the root has
  // no siblings.
  QString insertBefore(const QString& siblingKey, const QString& name);
  // Gives the node the name `name`, keeping its place among its siblings: its key and the keys below it
  // change to the new path. Returns the new key; an empty text (and nothing changed) for the root, an
  // unknown key, a name that is not valid or one a sibling carries already.
  QString rename(const QString& key, const QString& name);
  // Removes the node and everything below it; the root is never removed.
  bool remove(const QString& key);

  // Paths of the nodes without children, depth first, children in their order (the [Tree] section and
  // the order of an inner node's view). The root alone gives "Ｑ".
  QStringList leafPaths(const QString& under = RootKey) const;

 private:
  struct Node {
    QString parent;
    QStringList children;
  };
  void collectLeaves(const QString& key, QStringList& out) const;
  void eraseSubtree(const QString& key);

  QHash<QString, Node> nodes_;
};

}  // namespace tavo::quotemodel
