#pragma once

// Kind of the node an XML pull parser stands on. The parser never reports WhiteSpace, Comment or
// XmlDeclaration: comments read as CDATA and the declaration as a processing instruction.
enum class qvXmlNodeType : int {
  None = 0,
  Element = 1,
  CDATA = 2,
  ProcessingInstruction = 3,
  EndElement = 4,
  WhiteSpace = 5,
  Comment = 6,
  XmlDeclaration = 7,
  Text = 8,
};
