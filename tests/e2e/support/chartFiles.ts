/**
 * A hand-made one-page PDF (A5, vector lines and text), small enough to read in the test and
 * with real content for pdf.js to draw.
 */
export function createChartPdf(): Buffer {
  const content = [
    '1 w 0 0 0 RG 20 20 380 555 re S',
    '0.2 0.2 0.2 rg BT /F1 16 Tf 36 540 Td (ZSAM 20-1  RNP RWY 05) Tj ET',
    'BT /F1 9 Tf 36 522 Td (TEST CHART - NOT FOR NAVIGATION) Tj ET',
    '3 w 80 120 m 340 430 l S',
    '0.8 0.1 0.1 RG 1.5 w 210 275 90 0 360 re S',
    '0 0 0.7 RG 1 w 60 80 m 120 200 l 220 240 l 300 380 l 360 470 l S',
  ].join('\n');
  const objects = [
    '<< /Type /Catalog /Pages 2 0 R >>',
    '<< /Type /Pages /Kids [3 0 R] /Count 1 >>',
    '<< /Type /Page /Parent 2 0 R /MediaBox [0 0 420 595] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>',
    `<< /Length ${content.length} >>\nstream\n${content}\nendstream`,
    '<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>',
  ];
  let body = '%PDF-1.4\n';
  const offsets: number[] = [];
  objects.forEach((object, index) => {
    offsets.push(body.length);
    body += `${index + 1} 0 obj\n${object}\nendobj\n`;
  });
  const xref = body.length;
  body += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
  for (const offset of offsets) body += `${String(offset).padStart(10, '0')} 00000 n \n`;
  body += `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  return Buffer.from(body, 'latin1');
}
