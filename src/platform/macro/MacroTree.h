#pragma once
// The syntax tree of a compiled expression: the parser builds it through these functions, and
// evaluating a block walks it (each node's eval). The node classes are private to MacroTree.cpp.

#include <string>
#include <vector>

#include "platform/core/Symbol.h"
#include "platform/macro/MacroInternal.h"

namespace kb::macro::detail {

enum class BinOp { Add, Sub, Mul, Div, Mod, Pow, Eq, ExactEq, Ne, Lt, Gt, Le, Ge, Contains };

NodePtr constNode(Value v);
// The block's parameter at index (NIL when the call gives fewer).
NodePtr paramNode(size_t index);
// A field, with an alias or without (alias empty).
NodePtr fieldNode(core::Symbol alias, core::Symbol name);
// M->NAME and MEMVAR->NAME: expressions see no variables, so its evaluation fails.
NodePtr memvarNode(std::string name);
// obj:NAME, read through the context.
NodePtr memberNode(NodePtr object, core::Symbol name);
// (a, b, c): the value of the last.
NodePtr listNode(std::vector<NodePtr> items);
NodePtr arrayNode(std::vector<NodePtr> items);
NodePtr indexNode(NodePtr base, NodePtr index);
// A code-block literal: the block def of the program.
NodePtr blockNode(int def);
NodePtr callNode(const FunctionDef* def, std::vector<NodePtr> args);
// UPPER() or LOWER() of one argument.
NodePtr caseNode(const FunctionDef* def, NodePtr arg, bool upper);
NodePtr iifNode(NodePtr condition, NodePtr whenTrue, NodePtr whenFalse);
NodePtr andOrNode(bool isAnd, NodePtr l, NodePtr r);
NodePtr notNode(NodePtr e);
NodePtr signNode(NodePtr e, bool minus);
NodePtr binaryNode(BinOp op, NodePtr l, NodePtr r);
// l + r; a chain of "+" is one node (l is extended when it is one already).
NodePtr plusNode(NodePtr l, NodePtr r);

// The value of a constant node, nullptr for any other node.
const Value* constantOf(const Node& n);
// The block def of a code-block literal, -1 for any other node.
int blockDefOf(const Node& n);
// The context's handle of a field node's field, EvalContext::kNoField when none (or not a field).
int fieldHandleOf(const Node& n, EvalContext* ctx);

}  // namespace kb::macro::detail
