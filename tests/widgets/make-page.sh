#!/usr/bin/env bash
# Writes an exported page by hand, in the page format of the engine: make-page.sh OUT NAME BGCOLOR POSITION
# (POSITION 0 full screen, 1..9 the quarter-screen anchors). For benchmarks and manual checks.
set -euo pipefail
out=$1 name=$2 colour=$3 position=${4:-0}
lefts=(0 0 25% 50% 0 25% 50% 0 25% 50%)
tops=(0 0 0 0 25% 25% 25% 50% 50% 50%)
if [[ $position == 0 ]]; then w=100% h=100%; else w=50% h=50%; fi
l=${lefts[$position]} t=${tops[$position]}
{
  printf '<HTML>\r\n<HEAD>\r\n<TITLE>Glowpane</TITLE>\r\n<style type="text/css">\r\nBODY  {overflow: hidden}\r\n</style>\r\n</HEAD>\r\n'
  printf '\r\n<body  oncontextmenu="return false" bgcolor="#%s" leftmargin="0" topmargin="0" marginwidth="0" marginheight="0">\r\n' "$colour"
  printf '\r\n<div style="left: %s; top: %s; width:%s; height:%s; z-index:3; position:absolute; visibility: visible">\r\n' "$l" "$t" "$w" "$h"
  printf '\r\n<object classid="clsid:D27CDB6E-AE6D-11cf-96B8-444553540000" codebase="http://download.macromedia.com/pub/shockwave/cabs/flash/swflash.cab#version=4,0,2,0" width="100%%" height="100%%" vspace="0" hspace="0" align="top">\r\n'
  printf ' <param name=movie value="%s.swf">\r\n <param name=quality value=high>\r\n <param name="SCALE" value="exactfit">\r\n <param name="BGCOLOR" value="#%s">\r\n <param name="WMode" value="transparent">\r\n <param name="menu" value="false">\r\n' "$name" "$colour"
  printf ' <embed src="%s.swf" quality=high pluginspage="http://www.macromedia.com/shockwave/download/index.cgi?P1_Prod_Version=ShockwaveFlash" type="application/x-shockwave-flash" width="100%%" height="100%%" vspace="0" hspace="0" scale="exactfit" bgcolor="#%s" menu="false" wmode="transparent" align="top">\r\n </embed>\r\n </object>\r\n' "$name" "$colour"
  printf '\r\n</div>\r\n\r\n</BODY>\r\n</HTML>'
} > "$out"
