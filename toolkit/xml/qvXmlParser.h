#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/xml/qvStringReader.h"
#include "toolkit/xml/qvXmlNodeType.h"
#include "toolkit/xml/qvXmlParserException.h"

// A small non-validating XML parser. Pull mode: Create, then Read one node at a time and look at
// NodeType, Name, Value, HasEnd and the attributes. Push mode: Parse drives a content handler.
// It accepts elements, attributes in either quote, the five predefined entities and character
// references, comments, CDATA and processing instructions; it refuses document types and other
// entities, and checks only that tags nest and close. Syntax errors raise qvXmlParserException.
class qvXmlParser {
 public:
  class IAttrList {
   public:
    virtual ~IAttrList() = default;
    virtual int Length() const = 0;
    virtual bool IsEmpty() const = 0;
    virtual const std::string& GetName(int i) const = 0;
    virtual const std::string& GetValue(int i) const = 0;
    // The first attribute of that exact name.
    virtual std::optional<std::string> GetValue(std::string_view sName) const = 0;
    virtual std::vector<std::string> Names() const = 0;
    virtual std::vector<std::string> Values() const = 0;
  };

  // Names and values in document order; a repeated name has two entries.
  class AttrListImpl : public IAttrList {
   public:
    int Length() const override { return static_cast<int>(m_attrNames.size()); }
    bool IsEmpty() const override { return m_attrNames.empty(); }
    const std::string& GetName(int i) const override { return m_attrNames.at(static_cast<std::size_t>(i)); }
    const std::string& GetValue(int i) const override { return m_attrValues.at(static_cast<std::size_t>(i)); }
    std::optional<std::string> GetValue(std::string_view sName) const override;
    std::vector<std::string> Names() const override { return m_attrNames; }
    std::vector<std::string> Values() const override { return m_attrValues; }

    void Add(std::string sName, std::string sValue);
    void Clear();

   private:
    std::vector<std::string> m_attrNames;
    std::vector<std::string> m_attrValues;
  };

  class IContentHandler {
   public:
    virtual ~IContentHandler() = default;
    virtual void OnStartParsing(qvXmlParser& parser) = 0;
    virtual void OnEndParsing(qvXmlParser& parser) = 0;
    virtual void OnStartElement(const std::string& sName, const IAttrList& attrs) = 0;
    // Also right after OnStartElement for an empty-element tag.
    virtual void OnEndElement(const std::string& sName) = 0;
    virtual void OnProcessingInstruction(const std::string& sName, const std::string& sText) = 0;
    // Never called: character data is read through Value in pull mode only.
    virtual void OnChars(const std::string& sText) = 0;
    virtual void OnIgnorableWhitespace(const std::string& sText) = 0;
  };

  class DefaultHandler : public IContentHandler {
   public:
    void OnStartParsing(qvXmlParser&) override {}
    void OnEndParsing(qvXmlParser&) override {}
    void OnStartElement(const std::string&, const IAttrList&) override {}
    void OnEndElement(const std::string&) override {}
    void OnProcessingInstruction(const std::string&, const std::string&) override {}
    void OnChars(const std::string&) override {}
    void OnIgnorableWhitespace(const std::string&) override {}
  };

  qvXmlParser();
  ~qvXmlParser();
  qvXmlParser(const qvXmlParser&) = delete;
  qvXmlParser& operator=(const qvXmlParser&) = delete;

  // --- Pull mode ---------------------------------------------------------------------------
  // Counters and open elements are not reset: one parser reads one text.
  void Create(std::string_view sXml);
  // One node; false without input or at the end, where elements still open raise
  // "Insufficient close tag".
  bool Read();
  qvXmlNodeType NodeType() const { return m_NodeType; }
  const std::string& Name() const { return m_sName; }
  const std::string& Value() const { return m_sValue; }
  bool HasEnd() const { return m_bHasEnd; }
  // Of the last start tag read.
  std::optional<std::string> GetAttribute(std::string_view sAttr) const { return m_attributes.GetValue(sAttr); }
  std::vector<std::string> GetAttributeNames() const { return m_attributes.Names(); }
  std::vector<std::string> GetAttributeValues() const { return m_attributes.Values(); }
  const IAttrList& Attributes() const { return m_attributes; }
  // Source text of the current element's content, leaving the parser after its end tag; empty
  // for an empty-element tag, an end tag or a processing instruction. Errors propagate.
  std::string ReadInnerXml();
  void Close();

  // --- Push mode ---------------------------------------------------------------------------
  // Reads all of `input`, then resets the parser for another text. `handler` may be null.
  void Parse(qvStringReader& input, IContentHandler* handler);

  int Line() const { return m_nLine; }
  int Column() const { return m_nColumn; }

 private:
  void ReadContent();
  void ReadWhitespaceRun();
  void ReadCharacterData();
  void ReadProcessingInstruction();
  void ReadEndTag();
  void ReadDeclaration();
  void ReadStartTag();
  void ReadAttribute();
  void ReadCDATASection();
  void ReadComment();
  void ReadQuoted(int nQuote, std::u16string& out);
  void ReadReference(std::u16string& out);
  void ReadCharacterReference(std::u16string& out);
  std::string ReadName(bool bStopAtSemicolon = false);
  // Reads units while keep(unit) holds, counting them as single reads would, onto `out`.
  template <class Keep>
  void AppendRun(Keep keep, std::u16string& out);
  void HandleBufferedContent();
  void SkipWhitespaces();
  void Expect(int c);
  int ReadUnit();
  int ReadUnitOrFail();
  void ResetAfterParse();
  [[noreturn]] void Fail(const std::string& sMessage) const;
  [[noreturn]] void FailUnexpectedEnd() const;

  IContentHandler* m_handler = nullptr;
  std::unique_ptr<qvStringReader> m_ownedReader;
  qvStringReader* m_reader = nullptr;
  std::vector<std::string> m_elementNames;
  std::u16string m_buffer;
  std::u16string m_nameBuffer;
  std::string m_sName;
  std::string m_sValue;
  bool m_bHasEnd = false;
  bool m_bIsWhitespace = false;
  qvXmlNodeType m_NodeType = qvXmlNodeType::None;
  AttrListImpl m_attributes;
  int m_nLine = 1;
  int m_nColumn = 0;
};
