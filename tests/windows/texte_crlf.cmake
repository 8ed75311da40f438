# vecteur_lire_attendu_crlf(FIXTURE VAR): sets VAR to the bytes of FIXTURE, in
# hexadecimal as file(READ ... HEX) gives them, with every LF turned into CR LF:
# the text a Windows program writes. The bytes are matched whole, so a byte
# such as 0x10 followed by 0xa5 is not taken for a line end.
function(vecteur_lire_attendu_crlf fixture variable)
    file(READ ${fixture} hex HEX)
    string(REGEX REPLACE "(..)" "\\1 " octets "${hex}")
    string(REPLACE "0a " "0d 0a " octets "${octets}")
    string(REPLACE " " "" octets "${octets}")
    set(${variable} "${octets}" PARENT_SCOPE)
endfunction()
