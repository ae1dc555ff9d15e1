#!/usr/bin/env python3
"""Writes the corpus of bad inputs beside this script. Each file is one way an exchange file or a
table can be wrong; casos.tsv says which run reads it, where, and the message it must give."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def write(name, data):
    if isinstance(data, str):
        data = data.encode('utf-8')
    with open(os.path.join(HERE, name), 'wb') as out:
        out.write(data)


# ---- Exchange files ----

def section(name, records):
    text = '<grupo_datos seq="%s">' % name
    for record in records:
        text += '<grupo_datos>' + ''.join(
            '<dato nombre_dato="D%d">%s</dato>' % (i, v) for i, v in enumerate(record)) + '</grupo_datos>'
    return text + '</grupo_datos>'


def school(cursos=(('12', '1º ESO'),), tramos=(('T1', '1ª', '480', '540', 'J1'),), extra=''):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<SERVICIO modulo="DATOS_CENTRO" tipo="E">\n'
            '<BLOQUE_DATOS><grupo_datos seq="ANNO_ACADEMICO"><dato nombre_dato="C_ANNO">2026</dato>'
            '</grupo_datos>\n'
            + section('MATERIAS', [('12', 'M1', 'Lengua' + extra)]) + '\n'
            + section('EMPLEADOS', [('E1', '2024-09-01', 'Lengua', 'García', 'López', 'Ana')]) + '\n'
            + section('CURSOS_DEL_CENTRO', cursos) + '\n'
            + section('UNIDADES', [('U1', '1ESO A', '12')]) + '\n'
            + section('JORNADAS_ESCOLARES', [('J1', 'Ordinaria', '01/09/2026', '30/06/2027')]) + '\n'
            + section('TRAMOS_HORARIOS', tramos) + '\n'
            + '</BLOQUE_DATOS>\n</SERVICIO>\n')


good = school()
write('x01-etiqueta-sin-cerrar.xml', good.replace('</BLOQUE_DATOS>', '</BLOQUE>'))
write('x02-truncado.xml', good.encode('utf-8')[:len(good) // 2])
write('x03-vacio.xml', b'')
write('x04-solo-espacios.xml', b'  \r\n\t \n')
write('x05-utf8-con-byte-latin1.xml', good.encode('utf-8').replace('Lengua'.encode(), b'Lengua \xe9', 1))
write('x06-utf8-secuencia-cortada.xml', good.encode('utf-8').replace('Lengua'.encode(), b'Lengua\xc3', 1))
write('x07-utf16-sin-serlo.xml', good.replace('UTF-8', 'UTF-16'))
write('x08-utf16-sustituto-suelto.xml', b'\xff\xfe' + good.replace('UTF-8', 'UTF-16').replace(
    'Lengua', 'Lengua\ud800', 1).encode('utf-16-le', 'surrogatepass'))
write('x09-codificacion-desconocida.xml', good.replace('UTF-8', 'EBCDIC-XYZ'))
write('x10-latin1-con-control.xml', good.replace('UTF-8', 'ISO-8859-1').encode('latin-1').replace(
    b'Lengua', b'Len\x01gua', 1))
write('x11-raiz-equivocada.xml', '<?xml version="1.0"?>\n<HORARIOS><BLOQUE_DATOS/></HORARIOS>\n')
write('x12-sin-bloque-datos.xml', '<?xml version="1.0"?>\n<SERVICIO><grupo_datos seq="MATERIAS"/></SERVICIO>\n')
write('x13-anidado.xml', good.replace('</BLOQUE_DATOS>', '<a>' * 5000 + '</a>' * 5000 + '</BLOQUE_DATOS>'))
write('x14-doctype.xml', good.replace('\n<SERVICIO', '\n<!DOCTYPE SERVICIO>\n<SERVICIO', 1))
laughs = '<!DOCTYPE SERVICIO [\n<!ENTITY a "jajajajaja">\n' + ''.join(
    '<!ENTITY %s "%s">\n' % (chr(ord('a') + i + 1), ('&%s;' % chr(ord('a') + i)) * 10) for i in range(9)) + ']>'
write('x15-entidades-en-cascada.xml', good.replace('\n<SERVICIO', '\n' + laughs + '\n<SERVICIO', 1)
      .replace('Lengua', '&j;', 1))
write('x16-entidad-externa.xml', good.replace(
    '\n<SERVICIO', '\n<!DOCTYPE SERVICIO [<!ENTITY x SYSTEM "file:///etc/passwd">]>\n<SERVICIO', 1)
      .replace('Lengua', '&x;', 1))
write('x17-entidad-no-declarada.xml', good.replace('Lengua', 'Lengua&nbsp;castellana', 1))
write('x18-referencia-de-caracter-nula.xml', good.replace('Lengua', 'Lengua&#0;', 1))
write('x19-dos-raices.xml', good + '<SERVICIO><BLOQUE_DATOS/></SERVICIO>\n')
write('x20-texto-tras-la-raiz.xml', good + 'fin\n')
write('x21-atributo-repetido.xml', good.replace('tipo="E"', 'tipo="E" tipo="I"'))
write('x22-menor-en-atributo.xml', good.replace('tipo="E"', 'tipo="<E>"'))
write('x23-declaracion-tardia.xml', '\n' + good)
write('x24-ampersand-suelto.xml', good.replace('Lengua', 'Lengua & Literatura', 1))
write('x25-clave-de-curso-no-entera.xml', school(cursos=(('1x', '1º ESO'),)))
write('x26-minutos-no-numericos.xml', school(tramos=(('T1', '1ª', '8:00', '540', 'J1'),)))
write('x27-exportar-mal-formado.xml', good.replace('</SERVICIO>', ''))
write('x28-exportar-sin-anno.xml', '<?xml version="1.0"?>\n<SERVICIO><BLOQUE_DATOS/></SERVICIO>\n')



def named_school(materias, jornadas):
    """A school as the platform writes it: indented, ISO-8859-1, every field named."""
    def records(name, rows):
        text = '    <grupo_datos seq="%s" registros="%d">\n' % (name, len(rows))
        for row in rows:
            text += '      <grupo_datos>\n' + ''.join(
                '        <dato nombre_dato="%s">%s</dato>\n' % field for field in row)
            text += '      </grupo_datos>\n'
        return text + '    </grupo_datos>\n'
    return ('<?xml version="1.0" encoding="ISO-8859-1"?>\n'
            '<SERVICIO modulo="DATOS_CENTRO" tipo="E" autor="AULEXA">\n  <BLOQUE_DATOS>\n'
            '    <grupo_datos seq="ANNO_ACADEMICO">\n      <dato nombre_dato="C_ANNO">2026</dato>\n'
            '    </grupo_datos>\n'
            + records('MATERIAS', materias)
            + records('JORNADAS_ESCOLARES', jornadas)
            + '  </BLOQUE_DATOS>\n</SERVICIO>\n').encode('latin-1')


JORNADA = [('X_PLAJORESCCEN', 'J1'), ('C_NOMBRE', 'Ordinaria'), ('F_INIHORREG', '01/09/2026'),
           ('F_FINHORREG', '30/06/2027')]
REGIONAL = [('X_OFERTAMATRIG', '12'), ('D_MATERIAC', 'Matemáticas'), ('X_MATERIAOMG', '3408911'),
            ('N_HORAS', '4')]
# The name before the key, and the key's name misspelt: read by position, the name would be
# taken for the key.
write('x29-materias-nombre-en-lugar-de-clave.xml', named_school(
    [REGIONAL, [REGIONAL[0], REGIONAL[1], ('X_MATERIAOM', '3408912'), REGIONAL[3]]], [JORNADA]))
# The template's code twice: its names do not say which is the code, and the second is where the
# name is read.
write('x30-jornada-codigo-repetido.xml', named_school(
    [REGIONAL], [[JORNADA[0], ('X_PLAJORESCCEN', 'J2'), JORNADA[2], JORNADA[3]]]))

# ---- dBase tables ----

def dbase(fields, rows, version=3):
    """A dBase III table: fields are (name, type, length, decimals); rows are lists of texts."""
    record_length = 1 + sum(f[2] for f in fields)
    header_length = 32 + 32 * len(fields) + 1
    header = struct.pack('<B3BIHH20x', version, 126, 12, 12, len(rows), header_length, record_length)
    header = header[:29] + b'\x03' + header[30:]
    for name, kind, length, decimals in fields:
        header += struct.pack('<11sc4xBB14x', name.encode('ascii'), kind.encode('latin-1'), length, decimals)
    header += b'\r'
    body = b''
    for row in rows:
        body += b' '
        for (name, kind, length, decimals), value in zip(fields, row):
            data = value.encode('cp1252')[:length]
            body += data.rjust(length) if kind == 'N' else data.ljust(length)
    return header + body + b'\x1a'


def dbase7(fields, rows):
    """A dBase 7 table, whose field names may be longer than ten characters."""
    record_length = 1 + sum(f[2] for f in fields)
    header_length = 68 + 48 * len(fields) + 1
    header = struct.pack('<B3BIHH20x', 4, 126, 12, 12, len(rows), header_length, record_length)
    header = header[:29] + b'\x03' + header[30:] + b'DBWINUS0'.ljust(32, b'\0') + b'\0' * 4
    for name, kind, length, decimals in fields:
        header += struct.pack('<32scBB13x', name.encode('ascii'), kind.encode('latin-1'), length, decimals)
    header += b'\r'
    body = b''
    for row in rows:
        body += b' ' + b''.join(value.encode('cp1252')[:f[2]].ljust(f[2]) for f, value in zip(fields, row))
    return header + body + b'\x1a'


NIVELEX = [('X_OFERTAMATRIG', 'N', 11, 0), ('NIVEL_ABREV', 'C', 5, 0), ('ESTUDIO', 'C', 40, 0)]
SOLUC = [('PROF', 'C', 4, 0), ('DIA', 'N', 1, 0), ('HORA', 'N', 2, 0), ('ASIG', 'C', 4, 0),
         ('CODGRUPO', 'C', 4, 0), ('TAREA', 'C', 12, 0), ('AULA', 'C', 4, 0)]
LESSONS = [['GLA', '1', '1', 'MAT', '1A', '', 'A12'], ['GLA', '2', '1', 'MAT', '1A', '', 'A12']]


def without(fields, rows, name):
    keep = [i for i, f in enumerate(fields) if f[0] != name]
    return [fields[i] for i in keep], [[row[i] for i in keep] for row in rows]


def soluc(fields=SOLUC, rows=LESSONS):
    return dbase(fields, rows)


write('d01-nivelex-truncado.dbf', dbase7(NIVELEX, [['12', 'ESO', 'Secundaria']])[:20])
write('d02-nivelex-sin-x-ofertamatrig.dbf', dbase7(*without(NIVELEX, [['12', 'ESO', 'Secundaria']], 'X_OFERTAMATRIG')))
table = bytearray(dbase7(NIVELEX, [['12', 'ESO', 'Secundaria']]))
table[4:8] = struct.pack('<I', 0xFFFFFFFF)
write('d03-nivelex-numero-de-registros-falso.dbf', bytes(table))
write('d04-nivelex-no-es-tabla.dbf', 'Esto no es una tabla dBase.\n')
write('d05-soluc-sin-prof.dbf', soluc(*without(SOLUC, LESSONS, 'PROF')))
write('d06-soluc-sin-dia.dbf', soluc(*without(SOLUC, LESSONS, 'DIA')))
write('d07-soluc-dia-no-numerico.dbf',
      soluc([SOLUC[0], ('DIA', 'C', 5, 0)] + SOLUC[2:], [['GLA', 'lunes', '1', 'MAT', '1A', '', 'A12']]))
table = bytearray(soluc())
table[4:8] = struct.pack('<I', 1000)
write('d08-soluc-numero-de-registros-falso.dbf', bytes(table))
table = bytearray(soluc())
table[8:10] = struct.pack('<H', 0xFFF0)
write('d09-soluc-longitud-de-cabecera-falsa.dbf', bytes(table))
table = bytearray(soluc())
table[10:12] = struct.pack('<H', 20)
write('d10-soluc-longitud-de-registro-falsa.dbf', bytes(table))
write('d11-soluc-truncada.dbf', soluc()[:-30])
table = bytearray(soluc())
table[32 + 32 + 11] = 0
write('d12-soluc-tipo-no-valido.dbf', bytes(table))
write('d13-soluc-tipo-desconocido.dbf',
      soluc([SOLUC[0], ('DIA', 'Z', 5, 0)] + SOLUC[2:], [['GLA', 'lunes', '1', 'MAT', '1A', '', 'A12']]))
table = bytearray(soluc())
table[0] = 0x07
write('d14-soluc-version-desconocida.dbf', bytes(table))
write('d15-soluc-sin-campos.dbf', struct.pack('<B3BIHH20x', 3, 126, 12, 12, 0, 33, 1)[:29] + b'\x03\0\0' + b'\r\x1a')
ASIGT = [('CASIG', 'C', 4, 0), ('CGRUP', 'C', 4, 0), ('CLAVECURSO', 'C', 10, 0)]
write('d16-asigt-sin-clave.dbf', dbase(ASIGT, [['MAT', '1A', 'C10']]))
DIASHORAST = [('DIHO', 'C', 10, 0), ('CODDIHO', 'C', 10, 0), ('DIA', 'C', 20, 0), ('TEXTODIA', 'C', 20, 0),
              ('HORA', 'C', 8, 0), ('TEXTOHOR', 'C', 15, 0), ('HORADESDE', 'C', 8, 0),
              ('HORAHASTA', 'C', 8, 0), ('MINUTOS', 'C', 8, 0)]
write('d17-diashorast-hora-que-no-es-reloj.dbf',
      dbase(DIASHORAST, [['11', '101', '1', '', '1', 'Primera', 'ab:cd', '08:55', '55'],
                         ['21', '101', '2', '', '1', 'Primera', 'ab:cd', '08:55', '55']]))
table = bytearray(dbase([('PROF', 'C', 4, 0)] * 3, []))
table[8:10] = struct.pack('<H', 32 + 40)
write('d18-proft-descriptores-fuera-de-la-cabecera.dbf', bytes(table))
write('d19-periodos-truncado.dbf', dbase([('CJORNADA', 'C', 10, 0)], [['J1']])[:10])
write('d20-soluc-logico-de-tres-bytes.dbf',
      soluc(SOLUC + [('FIJA', 'L', 3, 0)], [row + ['T'] for row in LESSONS]))
write('d21-soluc-campo-de-longitud-0.dbf',
      soluc(SOLUC[:2] + [('HORA', 'N', 0, 0)] + SOLUC[3:], LESSONS))
table = bytearray(dbase7(NIVELEX, [['12', 'ESO', 'Secundaria']]))
table[68 + 48 * len(NIVELEX)] = ord(' ')
write('d22-nivelex-descriptores-sin-0x0d.dbf', bytes(table))
write('d23-soluc-tipo-desconocido-en-campo-leido.dbf',
      soluc(SOLUC[:5] + [('TAREA', 'Q', 12, 0)] + SOLUC[6:], LESSONS))
write('d24-soluc-hora-no-entera.dbf',
      soluc(rows=[LESSONS[0], ['GLA', '2', '1x', 'MAT', '1A', '', 'A12']]))
write('d25-soluc-dia-desbordado.dbf',
      soluc([SOLUC[0], ('DIA', 'N', 11, 0)] + SOLUC[2:],
            [['GLA', '99999999999', '1', 'MAT', '1A', '', 'A12']]))
write('d26-nivelex-x-ofertamatrig-no-numerico.dbf',
      dbase7(NIVELEX, [['abc', 'ESO', 'Secundaria'], ['12', 'ESO', 'Secundaria']]))

# ---- Tables that must still work ----

write('ok01-soluc-sin-campo-extra.dbf', soluc())
write('ok02-soluc-campo-de-tipo-desconocido-sin-leer.dbf',
      soluc(SOLUC + [('NOTA', 'Q', 3, 0)], [row + ['abc'] for row in LESSONS]))
