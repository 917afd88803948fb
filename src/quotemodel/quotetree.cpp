/*
 * Holds the tree as a hash from key to node, each node keeping its parent's key and its children's
 * keys in order. A child's key is its parent's key, the separator and its name, so every key is a
 * full path and no two siblings share a name. The root is always present: clear() puts it back,
 * and insertBefore, rename and remove refuse it. A rename rewrites every key at or below the node.
 * leafPaths lists leaves depth-first in child order.
 */
#include "quotemodel/quotetree.h"

namespace tavo::quotemodel {

QuoteTree::QuoteTree() { clear(); }

void QuoteTree::clear() {
  nodes_.clear();
  nodes_.insert(RootKey, Node{});
}

bool QuoteTree::hasChildren(const QString& key) const {
  auto it = nodes_.constFind(key);
  return it != nodes_.cend() && !it->children.isEmpty();
}

QStringList QuoteTree::children(const QString& key) const { return nodes_.value(key).children; }

QString QuoteTree::parent(const QString& key) const { return nodes_.value(key).parent; }

int QuoteTree::depth(const QString& path) { return int(path.count(PathSeparator)); }

// A path holding no separator is returned whole.
QString QuoteTree::lndname(const QString& path) {
  const qsizetype at = path.lastIndexOf(PathSeparator);
  return at < 0 ? path : path.mid(at + PathSeparator.size());
}

// A name holding the separator would make its key read as a deeper path.
bool QuoteTree::isValidName(const QString& name) {
  return !name.contains(PathSeparator) && !name.contains(u'|') && !name.contains(u'\r') &&
         !name.contains(u'\n');
}

QString QuoteTree::addChild(const QString& parentKey, const QString& name) {
  auto parentIt = nodes_.find(parentKey);
  if (parentIt == nodes_.end() || !isValidName(name)) return {};
  const QString key = parentKey + PathSeparator + name;
  // An empty key tells the caller the name was refused.
  if (nodes_.contains(key)) return {};
  parentIt->children.append(key);
  nodes_.insert(key, Node{parentKey, {}});
  return key;
}

QString QuoteTree::insertBefore(const QString& siblingKey, const QString& name) {
  if (siblingKey == RootKey || !nodes_.contains(siblingKey) || !isValidName(name)) return {};
  const QString parentKey = nodes_.value(siblingKey).parent;
  const QString key = parentKey + PathSeparator + name;
  if (nodes_.contains(key)) return {};
  QStringList& siblings = nodes_[parentKey].children;
  // The sibling is always in its parent's children list, so the new key lands immediately before
  // it.
  siblings.insert(siblings.indexOf(siblingKey), key);
  nodes_.insert(key, Node{parentKey, {}});
  return key;
}

QString QuoteTree::rename(const QString& key, const QString& name) {
  if (key == RootKey || !nodes_.contains(key) || !isValidName(name)) return {};
  const QString parentKey = nodes_.value(key).parent;
  const QString newKey = parentKey + PathSeparator + name;
  if (newKey == key) return key;
  if (nodes_.contains(newKey)) return {};
  // Every key at or below the node starts with its key: the new path takes the place of that start.
  const auto moved = [&](const QString& k) { return newKey + k.mid(key.size()); };
  // The list grows while it is walked, gathering the node and every descendant breadth-first.
  QStringList subtree{key};
  for (qsizetype i = 0; i < subtree.size(); ++i) subtree.append(nodes_.value(subtree.at(i)).children);
  QHash<QString, Node> renamed;
  for (const QString& k : subtree) {
    // Every old entry is taken out first, then all renamed ones go in together. With key "R/a"
    // renamed to "b", the child "R/a/x" becomes "R/b/x".
    Node node = nodes_.take(k);
    // The renamed node's own parent did not move.
    if (k != key) node.parent = moved(node.parent);
    for (QString& child : node.children) child = moved(child);
    renamed.insert(moved(k), node);
  }
  nodes_.insert(renamed);
  QStringList& siblings = nodes_[parentKey].children;
  // The new key takes the old one's slot, so the node keeps its place among its siblings.
  siblings[siblings.indexOf(key)] = newKey;
  return newKey;
}

bool QuoteTree::remove(const QString& key) {
  if (key == RootKey || !nodes_.contains(key)) return false;
  // The parent drops the key before the subtree is erased.
  nodes_[nodes_.value(key).parent].children.removeOne(key);
  eraseSubtree(key);
  return true;
}

void QuoteTree::eraseSubtree(const QString& key) {
  const QStringList kids = nodes_.value(key).children;
  for (const QString& kid : kids) eraseSubtree(kid);
  nodes_.remove(key);
}

QStringList QuoteTree::leafPaths(const QString& under) const {
  QStringList out;
  // An unknown key gives an empty list.
  if (nodes_.contains(under)) collectLeaves(under, out);
  return out;
}

void QuoteTree::collectLeaves(const QString& key, QStringList& out) const {
  // Only keys present in the hash arrive here: leafPaths checks its start, and child keys are
  // always inserted with their nodes.
  const Node& node = *nodes_.constFind(key);
  if (node.children.isEmpty()) {
    out.append(key);
    return;
  }
  for (const QString& kid : node.children) collectLeaves(kid, out);
}

}  // namespace tavo::quotemodel
