#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "toolkit/formula/FormulaElement.h"
#include "toolkit/formula/qvPriorityQueue.h"

// Computes the value of a parsed formula. Named variables and calls are answered by resolvers
// asked by rising priority (equal priorities in the order added): the loop variables of running
// SUM calls first of all, the built-in constants and functions at the largest priority. A name no
// resolver answers is 0. Malformed trees and values the arithmetic cannot take raise
// std::invalid_argument; so do more than kMaxSumPasses SUM passes, or more than kMaxSteps
// elements evaluated, in one evaluation: a short formula whose SUM repeats a long term must not
// stall the frame.
class FormulaEvaluator {
 public:
  using VariableResolverDelegate = std::function<bool(const std::string& a_variableName, double& a_variableValue)>;
  using MethodResolverDelegate = std::function<bool(const std::string& a_methodName,
                                                    const std::vector<double>& a_arguments, double& a_variableValue)>;

  static constexpr std::int64_t kMaxSumPasses = 100000;
  static constexpr std::int64_t kMaxSteps = 250000;

  FormulaEvaluator();
  // Resolvers refer to this evaluator.
  FormulaEvaluator(const FormulaEvaluator&) = delete;
  FormulaEvaluator& operator=(const FormulaEvaluator&) = delete;

  void AddResolverDelegate(int a_priority, VariableResolverDelegate resolver);
  void AddResolverDelegate(int a_priority, MethodResolverDelegate resolver);

  double Evaluate(const FormulaParser::FormulaBlock& block);
  double EvaluateAbstract(const FormulaParser::FormulaElement* element);
  double Evaluate(const FormulaParser::FormulaVariable& variable);
  double Evaluate(const FormulaParser::FormulaOperator& op);
  double Evaluate(const FormulaParser::FormulaMethod& method);

  void PushMetaFunction(const FormulaParser::FormulaMethod& method);
  void PopMetaFunction(const FormulaParser::FormulaMethod& method);
  void SetMetaFunctionArgument(int index, double value);
  double GetMetaFunctionArgument(int index) const;
  bool TryGetMetaArgumentValue(const std::string& symbol, double& value) const;

  // Slots of the running meta-functions; empty between evaluations.
  std::size_t metaArgumentSlotCount() const { return m_metaArgumentValues.size(); }

 private:
  double EvaluateSum(const FormulaParser::FormulaMethod& method);
  std::size_t SlotIndex(int index) const;

  std::vector<const FormulaParser::FormulaMethod*> m_metaFunctionStack;
  std::vector<std::size_t> m_metaFunctionFirstArgumentIndex;
  std::vector<double> m_metaArgumentValues;
  qvPriorityQueue<VariableResolverDelegate> m_variableResolverQueue;
  qvPriorityQueue<MethodResolverDelegate> m_methodResolverQueue;
  // Restarts the budgets of one evaluation.
  void StartBudget();

  std::int64_t m_nSumPasses = 0;
  std::int64_t m_nSteps = 0;
  int m_nBlockDepth = 0;
};
