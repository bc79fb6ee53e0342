#pragma once

#include <memory>
#include <string>
#include <vector>

// The tree a formula text is parsed into. Parents own their children; an element's parent is set
// when it is attached. A child slot may be empty (the content of empty brackets), which
// evaluates to 0.
namespace FormulaParser {

enum class Operator { Add = 0, Substract = 1, Modulo = 2, Multiply = 3, Divide = 4 };

class FormulaElement {
 public:
  virtual ~FormulaElement() = default;
  FormulaElement(const FormulaElement&) = delete;
  FormulaElement& operator=(const FormulaElement&) = delete;

  FormulaElement* parent() const { return m_parent; }
  // Levels from this element down to its deepest leaf (1 for a leaf); lets the parser bound nesting
  // before a tree gets too deep to walk.
  int depth() const { return m_nDepth; }

 protected:
  FormulaElement() = default;
  void Adopt(FormulaElement* child);

 private:
  FormulaElement* m_parent = nullptr;
  int m_nDepth = 1;
};

// A whole formula or a bracketed sub-formula.
class FormulaBlock final : public FormulaElement {
 public:
  FormulaBlock() = default;
  explicit FormulaBlock(std::unique_ptr<FormulaElement> child) { SetChild(std::move(child)); }

  FormulaElement* child() const { return m_child.get(); }
  void SetChild(std::unique_ptr<FormulaElement> child);

 private:
  std::unique_ptr<FormulaElement> m_child;
};

// A constant (its characters as written) or a named variable.
class FormulaVariable final : public FormulaElement {
 public:
  enum class Type { None = 0, ConstantInteger = 1, ConstantDouble = 2, Variable = 3 };

  FormulaVariable(Type type, std::string variable) : m_type(type), m_variable(std::move(variable)) {}

  Type type() const { return m_type; }
  const std::string& variable() const { return m_variable; }

 private:
  Type m_type;
  std::string m_variable;
};

// An operator with one operand (the sign) or two.
class FormulaOperator final : public FormulaElement {
 public:
  explicit FormulaOperator(Operator op) : m_operator(op) {}

  Operator op() const { return m_operator; }
  int childCount() const { return static_cast<int>(m_children.size()); }
  FormulaElement* operator[](int index) const { return m_children.at(static_cast<std::size_t>(index)).get(); }
  void AddChild(std::unique_ptr<FormulaElement> element);

 private:
  Operator m_operator;
  std::vector<std::unique_ptr<FormulaElement>> m_children;
};

// A function call; a meta-function (SUM) has a meta-argument count above 0.
class FormulaMethod final : public FormulaElement {
 public:
  FormulaMethod(std::string name, int metaArgumentCount)
      : methodName(std::move(name)), metaArgumentCount(metaArgumentCount) {}

  int argumentCount() const { return static_cast<int>(m_arguments.size()); }
  FormulaBlock* operator[](int index) const { return m_arguments.at(static_cast<std::size_t>(index)).get(); }
  void AddArgument(std::unique_ptr<FormulaBlock> block);

  const std::string methodName;
  const int metaArgumentCount;

 private:
  std::vector<std::unique_ptr<FormulaBlock>> m_arguments;
};

}  // namespace FormulaParser
