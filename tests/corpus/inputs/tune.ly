\version "2.24.0"
\header { tagline = ##f }
\relative c' { c4 d e f | g2 g | a4 a a a | g1 \bar "|." }
\addlyrics { Do re mi fa sol sol la la la la sol }
